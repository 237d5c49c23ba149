#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// Plug-in state blocks as a project file carries them, and the host's wrapping of
// them, for feeding the hosted plug-in well-formed, damaged and hostile state.
namespace stateblocks
{
// The framework's XML wrapper: magic number, length field (both little-endian),
// the text as UTF-8 and a zero byte. The length field is the text's length unless
// one is given.
juce::MemoryBlock wrapXmlText (const juce::String& xmlText);
juce::MemoryBlock wrapXmlText (const juce::String& xmlText, juce::int32 lengthField);

// A single-line XML document with root "TORVA" and one PARAM child per pair of
// id and value text, in the order given.
juce::String parameterTreeText (const std::vector<std::pair<juce::String, juce::String>>& idsAndValues);

// What the host keeps for a VST3 instance, holding the given component state.
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& componentState);

// The component state inside a host state block (empty if there is none).
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
} // namespace stateblocks

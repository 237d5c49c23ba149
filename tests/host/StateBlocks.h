#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

#include "support/StateWrapper.h"
#include <vector>

// Plug-in state blocks as a project file carries them, and the host's wrapping of
// them, for feeding the hosted plug-in well-formed, damaged and hostile state.
namespace stateblocks
{
// A single-line XML document with root "TORVA" and one PARAM child per pair of
// id and value text, in the order given.
juce::String parameterTreeText (const std::vector<std::pair<juce::String, juce::String>>& idsAndValues);

// What the host keeps for a VST3 instance, holding the given component state.
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& componentState);

// The component state inside a host state block (empty if there is none).
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
} // namespace stateblocks

#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// The framework's wrapper of a plug-in state block, for building blocks well-formed,
// damaged and hostile: the magic number and a length field (both little-endian), the
// bytes, and a zero byte. The length field is the number of bytes unless one is given.
namespace statewrapper
{
juce::MemoryBlock wrapBytes (std::string_view bytes);
juce::MemoryBlock wrapBytes (std::string_view bytes, juce::int32 lengthField);

// The same around a text, as UTF-8.
juce::MemoryBlock wrapXmlText (const juce::String& xmlText);
juce::MemoryBlock wrapXmlText (const juce::String& xmlText, juce::int32 lengthField);
} // namespace statewrapper

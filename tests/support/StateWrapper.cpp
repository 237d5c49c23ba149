/*
 * Builds framework state blocks around given bytes, with a chosen length field for damaged ones.
 */
#include "support/StateWrapper.h"

namespace statewrapper
{
juce::MemoryBlock wrapBytes (std::string_view bytes)
{
    return wrapBytes (bytes, (juce::int32) bytes.size());
}

juce::MemoryBlock wrapBytes (std::string_view bytes, juce::int32 lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt (lengthField);
    // For "abc" the block is 4 + 4 + 3 + 1 = 12 bytes, with a length field of 3.
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock wrapXmlText (const juce::String& xmlText)
{
    // The length is counted in UTF-8 bytes, so "é" counts 2.
    return wrapBytes (std::string_view (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()));
}

juce::MemoryBlock wrapXmlText (const juce::String& xmlText, juce::int32 lengthField)
{
    return wrapBytes (std::string_view (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()), lengthField);
}
} // namespace statewrapper

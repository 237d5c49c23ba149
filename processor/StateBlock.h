#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading a host's plug-in state block: the framework's binary wrapper around an
// XML text (magic number, length field, UTF-8 text, a zero byte), taken in through
// the XML intake and tidied so that the parameter tree it becomes plays, and saves,
// the same values.
namespace stateblock
{
// The element of the block, or null when the wrapper is wrong or the text is refused
// or does not parse. The wrapper rules are the framework's: more than 8 bytes, the
// magic number, a positive length field, and the text read from byte 8 for the
// smaller of that length and what the block holds.
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

// A parameter value that reads as not-a-number is dropped, so the parameter takes
// its default; the framework limits every other value to its range but lets NaN
// through to the engine. The framework binds children by their id whatever their
// tag, so every child is checked.
void dropValuesThatAreNotNumbers (juce::XmlElement& root);

// The framework binds a parameter to the last child that carries its id; earlier
// children with the same id would be saved again with values that never played.
void keepLastChildPerId (juce::XmlElement& root);

// Only what describes a parameter is kept: children whose id names one, as PARAM
// elements with their id and value. Anything else a block brings along would be
// saved again, and escaped on the way (a quote in a value takes six bytes), so a
// block at the size limit could come back larger than the limit and be refused on
// the next load.
void keepOnlyParameters (juce::XmlElement& root);
} // namespace stateblock

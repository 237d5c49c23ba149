#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The one way XML from outside the program (a host project's state block, the
// per-user settings file) reaches the framework's parser.
//
// The framework's parser trusts its input: it recurses once per element, loops for
// ever on some processing instructions, reads past its buffer on malformed UTF-8,
// and its number reading overflows on huge exponents. The intake reads the text
// lexically first and hands it on only when it is strict UTF-8, nests no deeper
// than a small limit, holds only elements, attributes in quotes, text, comments,
// CDATA and the standard entity and character references (a processing instruction
// only as the leading XML declaration), and is no larger than a limit far beyond
// what the program writes. What it parses comes back with every attribute name
// once (the first occurrence, which every reader of the element sees) and with
// exponents that no number reader can overflow on.
namespace xmlintake
{
inline constexpr int maxDepth = 16;
inline constexpr size_t maxBytes = 64 * 1024;

// True when the text may be handed to the framework's parser. The text ends at
// numBytes or at its first zero byte, whichever comes first.
bool isAcceptable (const char* utf8, size_t numBytes);

// The document element of the text, or null when it is refused or does not parse.
std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes);

// The document element of a file, or null when the file is missing, unreadable,
// larger than the limit, refused or does not parse. A UTF-8 byte-order mark at the
// start is skipped.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The text with every exponent that holds more than six significant digits written
// as 999999, which reads as the same number (0 or infinity) without overflowing
// the framework's number reader.
juce::String withBoundedExponents (const juce::String& text);
} // namespace xmlintake

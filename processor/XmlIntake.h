#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The one reader of XML from outside the program: a host project's state block and
// the per-user settings file. Every byte goes through expat, which is iterative (no
// nesting can overflow the stack), strict about well-formedness and UTF-8, and never
// loads an external entity. The framework's own parser never sees these bytes.
//
// On top of what expat calls well-formed, the intake refuses a document type
// declaration (and with it every entity definition), processing instructions (the
// XML declaration is not one), nesting deeper than maxDepth, and a text longer than
// maxBytes. The system writes under 500 bytes and one level of children.
namespace xmlintake
{
inline constexpr int maxDepth = 16;
inline constexpr size_t maxBytes = 64 * 1024;

// An element as the document holds it: its name, its attributes in document order
// (XML allows each name once) and its child elements. Character data is not kept:
// nothing the program reads is text content.
struct Element
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;

    // The value of the attribute with exactly this name, or null.
    const std::string* attribute (std::string_view attributeName) const;
};

// The document element of a UTF-8 text, or nothing when the text is refused or is not
// well-formed. The text ends at numBytes or at its first zero byte, whichever comes
// first; a leading UTF-8 byte-order mark is allowed and not counted against maxBytes.
std::optional<Element> parse (const char* utf8, size_t numBytes);

// The document element of a file under the same rules, or nothing when the file is
// missing, unreadable or not a regular file (regularfile::read).
std::optional<Element> parseFile (const juce::File& file);
} // namespace xmlintake

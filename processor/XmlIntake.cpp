#include "processor/XmlIntake.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace xmlintake
{
namespace
{
// The framework reads a text only up to its first zero byte.
size_t lengthUpToZero (const char* text, size_t numBytes)
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes));
    return zero != nullptr ? (size_t) (zero - text) : numBytes;
}

bool isUnicodeScalar (uint32_t c)
{
    return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

// Strict UTF-8: no stray continuation bytes, no truncated or overlong sequences, no
// surrogates, nothing above U+10FFFF.
bool isStrictUtf8 (const unsigned char* text, size_t numBytes)
{
    for (size_t i = 0; i < numBytes;)
    {
        const unsigned lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length;
        uint32_t c, smallest;
        if ((lead & 0xe0) == 0xc0)      { length = 2; c = lead & 0x1f; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; c = lead & 0x0f; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; c = lead & 0x07; smallest = 0x10000; }
        else return false;

        if (numBytes - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (text[i + k] & 0x3fu);
        }

        if (c < smallest || ! isUnicodeScalar (c))
            return false;

        i += length;
    }
    return true;
}

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a document token by token, the way an XML reader delimits it, and says
// whether every token is one the intake lets through.
class Lexer
{
public:
    Lexer (const char* text, size_t numBytes) : pos (text), end (text + numBytes) {}

    bool acceptsDocument()
    {
        skipSpace();
        if (lookingAt ("<?xml") && ! skipPast ("?>"))
            return false;

        if (! skipSpaceAndComments() || ! lookingAt ("<"))
            return false;

        // The document element and everything in it; what follows it is never parsed.
        int depth = 0;
        do
        {
            if (! acceptsMarkupOrText (depth))
                return false;
        } while (depth > 0);

        return true;
    }

private:
    bool acceptsMarkupOrText (int& depth)
    {
        if (pos == end)
            return false;

        if (*pos == '&')
            return acceptsReference();

        if (*pos != '<')
        {
            ++pos;
            return true;
        }

        if (lookingAt ("<!--"))
            return skipPast ("-->");
        if (lookingAt ("<![CDATA["))
            return skipPast ("]]>");
        if (lookingAt ("</"))
            return acceptsEndTag (depth);
        if (lookingAt ("<?") || lookingAt ("<!"))
            return false;

        return acceptsStartTag (depth);
    }

    bool acceptsStartTag (int& depth)
    {
        ++pos;
        if (! skipName())
            return false;

        for (;;)
        {
            skipSpace();

            if (lookingAt ("/>"))
            {
                pos += 2;
                return true;
            }

            if (lookingAt (">"))
            {
                ++pos;
                return ++depth <= maxDepth;
            }

            if (! acceptsAttribute())
                return false;
        }
    }

    bool acceptsEndTag (int& depth)
    {
        pos += 2;
        if (! skipName())
            return false;

        skipSpace();
        if (! lookingAt (">"))
            return false;

        ++pos;
        --depth;
        return true;
    }

    bool acceptsAttribute()
    {
        if (! skipName())
            return false;

        skipSpace();
        if (! lookingAt ("="))
            return false;

        ++pos;
        skipSpace();
        if (pos == end || (*pos != '"' && *pos != '\''))
            return false;

        const char quote = *pos++;
        while (pos != end && *pos != quote)
        {
            if (*pos == '&')
            {
                if (! acceptsReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        if (pos == end)
            return false;

        ++pos;
        return true;
    }

    // The five predefined entities, and character references to a Unicode scalar
    // other than zero; the framework would look any other name up in a DTD.
    bool acceptsReference()
    {
        ++pos;
        for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (lookingAt (name))
            {
                pos += std::strlen (name);
                return true;
            }
        }

        if (! lookingAt ("#"))
            return false;

        ++pos;
        const bool hex = lookingAt ("x") || lookingAt ("X");
        if (hex)
            ++pos;

        uint32_t code = 0;
        int digits = 0;
        for (; pos != end && *pos != ';'; ++pos, ++digits)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *pos);
            if (digit < 0 || (! hex && digit > 9) || digits >= 7)
                return false;
            code = code * (hex ? 16u : 10u) + (uint32_t) digit;
        }

        if (pos == end || digits == 0 || code == 0 || ! isUnicodeScalar (code))
            return false;

        ++pos;
        return true;
    }

    bool skipName()
    {
        const auto* start = pos;
        while (pos != end && isNameChar (*pos))
            ++pos;
        return pos != start;
    }

    void skipSpace()
    {
        while (pos != end && isSpace (*pos))
            ++pos;
    }

    bool skipSpaceAndComments()
    {
        for (;;)
        {
            skipSpace();
            if (! lookingAt ("<!--"))
                return true;
            if (! skipPast ("-->"))
                return false;
        }
    }

    bool skipPast (const char* terminator)
    {
        const size_t length = std::strlen (terminator);
        for (; (size_t) (end - pos) >= length; ++pos)
        {
            if (std::memcmp (pos, terminator, length) == 0)
            {
                pos += length;
                return true;
            }
        }
        return false;
    }

    bool lookingAt (const char* s) const
    {
        const size_t length = std::strlen (s);
        return (size_t) (end - pos) >= length && std::memcmp (pos, s, length) == 0;
    }

    const char* pos;
    const char* const end;
};

// Every attribute name once, with its first value (the one the element's getters and
// a value tree's property lookups read), and every value's exponents bounded. Text
// elements hold text, not attributes, and are left as they are.
void tidy (juce::XmlElement& element)
{
    if (element.isTextElement())
        return;

    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::set<juce::String> seen;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (seen.insert (element.getAttributeName (i)).second)
            attributes.emplace_back (element.getAttributeName (i), withBoundedExponents (element.getAttributeValue (i)));

    element.removeAllAttributes();
    for (const auto& [name, value] : attributes)
        element.setAttribute (name, value);

    for (auto* child : element.getChildIterator())
        tidy (*child);
}
} // namespace

bool isAcceptable (const char* utf8, size_t numBytes)
{
    const size_t length = lengthUpToZero (utf8, numBytes);

    return length <= maxBytes
        && isStrictUtf8 (reinterpret_cast<const unsigned char*> (utf8), length)
        && Lexer (utf8, length).acceptsDocument();
}

std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes)
{
    if (! isAcceptable (utf8, numBytes))
        return {};

    const size_t length = lengthUpToZero (utf8, numBytes);
    auto element = juce::parseXML (juce::String::fromUTF8 (utf8, (int) length));

    if (element != nullptr)
        tidy (*element);

    return element;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};

    // One byte more than the limit tells a file that is too large without reading it all.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    const auto* text = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return size > 0 ? parse (text, size) : nullptr;
}

juce::String withBoundedExponents (const juce::String& text)
{
    if (! text.containsAnyOf ("eE"))
        return text;

    const std::string in = text.toStdString();
    std::string out;
    out.reserve (in.size());

    for (size_t i = 0; i < in.size();)
    {
        const char c = in[i++];
        out += c;
        if (c != 'e' && c != 'E')
            continue;

        if (i < in.size() && (in[i] == '+' || in[i] == '-'))
            out += in[i++];

        const size_t digitsStart = i;
        while (i < in.size() && in[i] >= '0' && in[i] <= '9')
            ++i;

        size_t significant = digitsStart;
        while (significant < i && in[significant] == '0')
            ++significant;

        if (i - significant > 6)
            out += "999999";
        else
            out.append (in, digitsStart, i - digitsStart);
    }

    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace xmlintake

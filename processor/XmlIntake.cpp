#include "processor/XmlIntake.h"

#include <expat.h>

#include "processor/RegularFile.h"

#include <cstring>
#include <memory>

namespace xmlintake
{
namespace
{
constexpr std::string_view byteOrderMark { "\xef\xbb\xbf" };

// Builds the element tree from expat's callbacks and stops the parse at the first
// thing the intake refuses.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::refuseDoctype);
        XML_SetProcessingInstructionHandler (parser, &TreeBuilder::refuseProcessingInstruction);
    }

    std::optional<Element> takeDocumentElement()
    {
        return std::move (root);
    }

private:
    static TreeBuilder& of (void* userData)
    {
        return *static_cast<TreeBuilder*> (userData);
    }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);

        // The limit counts open elements, so <x/> and <x></x> nest alike.
        if ((int) self.open.size() >= maxDepth)
        {
            self.refuse();
            return;
        }

        Element* element;
        if (self.open.empty())
        {
            self.root.emplace();
            element = &*self.root;
        }
        else
        {
            // Only the innermost open element gains children, so the pointers to its
            // ancestors stay valid.
            element = &self.open.back()->children.emplace_back();
        }

        element->name = name;
        for (auto** a = attributes; *a != nullptr; a += 2)
            element->attributes.emplace_back (a[0], a[1]);

        self.open.push_back (element);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        // Expat still ends an empty element whose start was refused.
        if (auto& self = of (userData); ! self.refused)
            self.open.pop_back();
    }

    // A document type declaration can define entities (expanding to markup, to each
    // other, or to other files); none of the program's documents has one.
    static void XMLCALL refuseDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void XMLCALL refuseProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    XML_Parser parser;
    std::optional<Element> root;
    std::vector<Element*> open;
    bool refused = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

const std::string* Element::attribute (std::string_view attributeName) const
{
    for (const auto& [key, value] : attributes)
        if (key == attributeName)
            return &value;

    return nullptr;
}

std::optional<Element> parse (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        return {};

    // The framework's state wrapper ends its text with a zero byte, and its reader
    // stops at the first one.
    if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    const std::string_view text (utf8, numBytes);
    const auto counted = text.substr (0, byteOrderMark.size()) == byteOrderMark ? text.size() - byteOrderMark.size()
                                                                                 : text.size();
    if (counted > maxBytes)
        return {};

    // The text is UTF-8 whatever its declaration says.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());
    if (XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeDocumentElement();
}

std::optional<Element> parseFile (const juce::File& file)
{
    // One byte more than the longest text the intake takes (byte-order mark included)
    // tells a file that is too large without reading it all.
    const auto bytes = regularfile::read (file, maxBytes + byteOrderMark.size() + 1);
    if (! bytes.has_value())
        return {};

    return parse (bytes->data(), bytes->size());
}
} // namespace xmlintake

#include "fuzz/SecondReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "processor/XmlIntake.h"

namespace secondreader
{
namespace
{
std::string text (const xmlChar* s)
{
    return s != nullptr ? reinterpret_cast<const char*> (s) : "";
}

std::string qualifiedName (const xmlChar* name, const xmlNs* ns)
{
    return ns != nullptr && ns->prefix != nullptr ? text (ns->prefix) + ":" + text (name) : text (name);
}

// Fills node from element, namespace declarations left out; false when the subtree holds something the intake refuses.
bool describe (const xmlNode* element, int depth, Node& node)
{
    if (depth > xmlintake::maxDepth)
        return false;

    node.name = qualifiedName (element->name, element->ns);

    for (const auto* attribute = element->properties; attribute != nullptr; attribute = attribute->next)
    {
        // A declaration libxml2 cannot take as one (xmlns:-x) stays an attribute there.
        const auto name = qualifiedName (attribute->name, attribute->ns);
        if (isNamespaceDeclaration (name))
            continue;

        std::unique_ptr<xmlChar, decltype (xmlFree)> value (xmlNodeListGetString (element->doc, attribute->children, 1), xmlFree);
        node.attributes.emplace_back (name, text (value.get()));
    }

    for (const auto* child = element->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_PI_NODE)
            return false;

        if (child->type == XML_ELEMENT_NODE && ! describe (child, depth + 1, node.children.emplace_back()))
            return false;
    }

    return true;
}

// Names follow the XML 1.0 rules before its fifth edition, as expat's do; libxml2's
// own limits on name and text lengths are lifted, since the intake has none.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_OLD10 | XML_PARSE_HUGE;

const std::string_view bom ("\xef\xbb\xbf");

// The text up to its first zero byte; empty for no text at all.
std::string_view upToFirstZero (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0)
        return {};

    if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    return { utf8, numBytes };
}

// The text up to its first zero byte, or nothing when that is empty or longer than
// the intake's limit (a leading byte-order mark not counted).
std::optional<std::string_view> withinLimits (const char* utf8, size_t numBytes)
{
    const auto whole = upToFirstZero (utf8, numBytes);
    if (whole.empty() || whole.size() - (whole.substr (0, 3) == bom ? 3 : 0) > xmlintake::maxBytes)
        return {};

    return whole;
}

// libxml2's own tree, namespaces processed.
std::optional<Node> readTree (std::string_view text)
{
    std::unique_ptr<xmlDoc, decltype (&xmlFreeDoc)> doc (
        xmlReadMemory (text.data(), (int) text.size(), nullptr, "UTF-8", parseOptions),
        &xmlFreeDoc);

    if (doc == nullptr || doc->intSubset != nullptr || doc->extSubset != nullptr)
        return {};

    for (const auto* top = doc->children; top != nullptr; top = top->next)
        if (top->type == XML_PI_NODE || top->type == XML_DTD_NODE)
            return {};

    const auto* root = xmlDocGetRootElement (doc.get());
    if (root == nullptr)
        return {};

    Node node;
    if (! describe (root, 1, node))
        return {};

    return node;
}

// The tree built from libxml2's first-generation events, which name elements and
// attributes with their XML 1.0 names and leave every namespace rule to the receiver.
struct EventReading
{
    Node root;
    std::vector<Node*> open;
    bool started = false;
    bool refused = false;

    static EventReading& of (void* context) { return *static_cast<EventReading*> (context); }

    static void startElement (void* context, const xmlChar* name, const xmlChar** attributes)
    {
        auto& reading = of (context);
        if (reading.open.size() >= (size_t) xmlintake::maxDepth)
            reading.refused = true;
        if (reading.refused)
            return;

        auto& node = reading.open.empty() ? reading.root : reading.open.back()->children.emplace_back();
        reading.started = true;
        reading.open.push_back (&node);
        node.name = text (name);

        for (size_t i = 0; attributes != nullptr && attributes[i] != nullptr; i += 2)
        {
            auto attributeName = text (attributes[i]);
            if (isNamespaceDeclaration (attributeName))
                continue;

            // Without entity substitution libxml2 hands an ampersand on as the
            // reference "&#38;", for a tree builder to read again; a literal one
            // cannot stand in a well-formed value, so every such reference is one.
            auto value = text (attributes[i + 1]);
            for (auto at = value.find ("&#38;"); at != std::string::npos; at = value.find ("&#38;", at + 1))
                value.replace (at, 5, "&");

            node.attributes.emplace_back (std::move (attributeName), std::move (value));
        }
    }

    static void endElement (void* context, const xmlChar*)
    {
        auto& reading = of (context);
        if (! reading.refused && ! reading.open.empty())
            reading.open.pop_back();
    }

    static void refuse (void* context) { of (context).refused = true; }
};

std::optional<Node> readEvents (std::string_view text)
{
    std::unique_ptr<xmlParserCtxt, decltype (&xmlFreeParserCtxt)> parser (
        xmlCreateMemoryParserCtxt (text.data(), (int) text.size()), &xmlFreeParserCtxt);
    if (parser == nullptr || parser->sax == nullptr)
        return {};

    // Only the events the tree needs, and those the intake refuses; no document is
    // built, and initialized = 1 (not the second generation's mark) selects the
    // first-generation events.
    *parser->sax = {};
    parser->sax->initialized = 1;
    parser->sax->startElement = &EventReading::startElement;
    parser->sax->endElement = &EventReading::endElement;
    parser->sax->internalSubset = [] (void* context, const xmlChar*, const xmlChar*, const xmlChar*) { EventReading::refuse (context); };
    parser->sax->externalSubset = [] (void* context, const xmlChar*, const xmlChar*, const xmlChar*) { EventReading::refuse (context); };
    parser->sax->processingInstruction = [] (void* context, const xmlChar*, const xmlChar*) { EventReading::refuse (context); };

    EventReading reading;
    parser->userData = &reading;
    xmlCtxtUseOptions (parser.get(), parseOptions);
    if (auto* utf8 = xmlFindCharEncodingHandler ("UTF-8"))
        xmlSwitchToEncoding (parser.get(), utf8);

    xmlParseDocument (parser.get());

    if (! parser->wellFormed || reading.refused || ! reading.started)
        return {};

    return std::move (reading.root);
}
} // namespace

bool isNamespaceDeclaration (const std::string& attributeName)
{
    return attributeName == "xmlns" || attributeName.rfind ("xmlns:", 0) == 0;
}

std::optional<Node> read (const char* utf8, size_t numBytes, Namespaces namespaces)
{
    const auto text = withinLimits (utf8, numBytes);
    if (! text.has_value())
        return {};

    return namespaces == Namespaces::processed ? readTree (*text) : readEvents (*text);
}

std::optional<Node> readWithoutDeclaration (const char* utf8, size_t numBytes, Namespaces namespaces)
{
    std::string text (upToFirstZero (utf8, numBytes));
    if (text.empty())
        return {};

    const size_t start = text.rfind (bom, 0) == 0 ? 3 : 0;
    if (text.compare (start, 5, "<?xml") == 0 && text.size() > start + 5 && std::strchr (" \t\r\n", text[start + 5]) != nullptr)
        if (const auto end = text.find ("?>", start); end != std::string::npos)
            text.erase (start, end + 2 - start);

    return read (text.data(), text.size(), namespaces);
}
} // namespace secondreader

#include "fuzz/SecondReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string_view>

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
} // namespace

bool isNamespaceDeclaration (const std::string& attributeName)
{
    return attributeName == "xmlns" || attributeName.rfind ("xmlns:", 0) == 0;
}

std::optional<Node> read (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0)
        return {};

    if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    const std::string_view bom ("\xef\xbb\xbf");
    const std::string_view whole (utf8, numBytes);
    if ((whole.substr (0, 3) == bom ? numBytes - 3 : numBytes) > xmlintake::maxBytes)
        return {};

    // Names follow the XML 1.0 rules before its fifth edition, as expat's do; libxml2's
    // own limits on name and text lengths are lifted, since the intake has none.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_OLD10 | XML_PARSE_HUGE;
    std::unique_ptr<xmlDoc, decltype (&xmlFreeDoc)> doc (
        xmlReadMemory (utf8, (int) numBytes, nullptr, "UTF-8", options),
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
std::optional<Node> readWithoutDeclaration (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0)
        return {};

    if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    std::string text (utf8, numBytes);
    const size_t start = text.rfind ("\xef\xbb\xbf", 0) == 0 ? 3 : 0;
    if (text.compare (start, 5, "<?xml") == 0 && text.size() > start + 5 && std::strchr (" \t\r\n", text[start + 5]) != nullptr)
        if (const auto end = text.find ("?>", start); end != std::string::npos)
            text.erase (start, end + 2 - start);

    return read (text.data(), text.size());
}
} // namespace secondreader

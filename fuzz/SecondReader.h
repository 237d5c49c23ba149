#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An XML reader independent of the plug-in's intake, for the fuzz checks to compare
// against: libxml2, strict (no recovery, no network, no entity substitution, the
// XML 1.0 name rules that expat follows), with the intake's own limits applied to
// what it reads.
namespace secondreader
{
// Whether libxml2 applies the namespace rules on top of XML 1.0's. Ignored, names are
// read as XML 1.0 names, colons and all, as the intake reads them; prefixes are not
// checked against declarations and a declaration is an attribute like any other.
enum class Namespaces
{
    processed,
    ignored
};

// An element as both readers can describe it: its qualified name, its attributes in
// document order (namespace declarations left out, since libxml2 keeps those apart)
// and its child elements.
struct Node
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;

    bool operator== (const Node& other) const
    {
        return name == other.name && attributes == other.attributes && children == other.children;
    }
};

// True for an attribute name that declares a namespace: "xmlns" or "xmlns:" and more.
bool isNamespaceDeclaration (const std::string& attributeName);

// The document element as libxml2 reads the text, or nothing when libxml2 finds it
// not well-formed, or the intake's rules refuse it: a document type, a processing
// instruction, more than the intake's depth, more bytes than its limit (a leading
// byte-order mark not counted). The text ends at its first zero byte.
std::optional<Node> read (const char* utf8, size_t numBytes, Namespaces namespaces = Namespaces::processed);

// The same with a leading XML declaration left out: libxml2 refuses versions other
// than 1.0 and encoding names it does not know, where expat (which reads the text
// as UTF-8 whatever the declaration says) takes them.
std::optional<Node> readWithoutDeclaration (const char* utf8, size_t numBytes,
                                           Namespaces namespaces = Namespaces::processed);
} // namespace secondreader

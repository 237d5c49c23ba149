/*
 * Unwraps a host state block and turns it into parameter values and back: textOf checks the
 * wrapper, read parses its text, isParameterTree checks the root, valuesOf reads one value per
 * parameter in params::all order, and makeTree builds the tree from those values.
 */
#include "processor/StateBlock.h"

#include "processor/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

namespace stateblock
{
std::optional<std::string_view> textOf (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return {};

    // The field is unsigned; one with its top bit set turns negative as an int and is refused
    // below.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    // A length field larger than the block is cut to what the block holds: a 20-byte block with
    // length 100 gives 12 bytes of text.
    return std::string_view (static_cast<const char*> (data) + 8, (size_t) std::min (sizeInBytes - 8, length));
}

std::optional<xmlintake::Element> read (const void* data, int sizeInBytes)
{
    const auto text = textOf (data, sizeInBytes);
    if (! text.has_value())
        return {};

    return xmlintake::parse (text->data(), text->size());
}

bool isParameterTree (const xmlintake::Element& root)
{
    return juce::String::fromUTF8 (root.name.data(), (int) root.name.size()).equalsIgnoreCase ("TORVA");
}

Values valuesOf (const xmlintake::Element& root, const juce::AudioProcessorValueTreeState& apvts)
{
    Values values {};

    for (size_t i = 0; i < params::all.size(); ++i)
    {
        const auto& spec = *params::all[i];

        const std::string* text = nullptr;
        // Every matching child overwrites text, so the last one counts; if that child has no value
        // attribute, the parameter falls back to its default.
        for (const auto& child : root.children)
            if (const auto* id = child.attribute ("id"); id != nullptr && *id == spec.id)
                text = child.attribute ("value");

        // Not a number (or no value) takes the default; ±infinity and every other
        // number outside the range take the nearer end of it.
        const float number = text != nullptr ? numbertext::read (*text) : spec.defaultValue;
        // For example, a mix of "150" gives 100, and "-inf" gives 0.
        const float value = std::isnan (number) ? spec.defaultValue : juce::jlimit (spec.start, spec.end, number);

        const auto* parameter = apvts.getParameter (spec.id);
        // For the choice parameter this rounds to a whole index, so 2.6 becomes 3.
        values[i] = parameter != nullptr ? parameter->getNormalisableRange().snapToLegalValue (value) : value;
    }

    return values;
}

juce::ValueTree makeTree (const juce::Identifier& rootType, const Values& values)
{
    juce::ValueTree tree (rootType);

    // The order the framework gives a new tree: by id.
    std::array<size_t, params::all.size()> order {};
    std::iota (order.begin(), order.end(), size_t { 0 });
    // Only the order of the children changes: each child still takes values[i] for its own id, so
    // "decay" comes first and "width" last.
    std::sort (order.begin(), order.end(), [] (size_t a, size_t b)
               { return std::string_view (params::all[a]->id) < std::string_view (params::all[b]->id); });

    for (const auto i : order)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", params::all[i]->id, nullptr);
        child.setProperty ("value", (double) values[i], nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}
} // namespace stateblock

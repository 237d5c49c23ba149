#include "processor/StateBlock.h"

#include "processor/Parameters.h"
#include "processor/XmlIntake.h"

#include <cmath>
#include <set>
#include <vector>

namespace stateblock
{
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    return xmlintake::parse (static_cast<const char*> (data) + 8, (size_t) std::min (sizeInBytes - 8, length));
}

void dropValuesThatAreNotNumbers (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->hasAttribute ("value") && std::isnan (child->getStringAttribute ("value").getFloatValue()))
            child->removeAttribute ("value");
}

void keepLastChildPerId (juce::XmlElement& root)
{
    std::set<juce::String> ids;
    std::vector<juce::XmlElement*> superseded;

    // From the last child backwards, so the first one seen with an id is the one kept.
    std::vector<juce::XmlElement*> children;
    for (auto* child : root.getChildIterator())
        children.push_back (child);

    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->hasAttribute ("id") && ! ids.insert ((*it)->getStringAttribute ("id")).second)
            superseded.push_back (*it);

    for (auto* child : superseded)
        root.removeChildElement (child, true);
}
void keepOnlyParameters (juce::XmlElement& root)
{
    const auto namesParameter = [] (const juce::String& id)
    {
        for (const auto* spec : params::all)
            if (id == spec->id)
                return true;
        return false;
    };

    root.removeAllAttributes();

    std::vector<juce::XmlElement*> strays;
    for (auto* child : root.getChildIterator())
    {
        if (child->isTextElement() || ! namesParameter (child->getStringAttribute ("id")))
        {
            strays.push_back (child);
            continue;
        }

        const auto id = child->getStringAttribute ("id");
        const auto hasValue = child->hasAttribute ("value");
        const auto value = child->getStringAttribute ("value");
        child->setTagName ("PARAM");
        child->removeAllAttributes();
        child->deleteAllChildElements();
        child->setAttribute ("id", id);
        if (hasValue)
            child->setAttribute ("value", value);
    }

    for (auto* child : strays)
        root.removeChildElement (child, true);
}
} // namespace stateblock

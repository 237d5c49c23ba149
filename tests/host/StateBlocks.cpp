/*
 * Builds state blocks for tests in the forms a project file and a VST3 host keep. The parameter
 * text is an XML tree under "TORVA" with one PARAM per pair. A host block holds the component
 * state as base64 text inside XML, packed by JUCE's binary XML format, and componentStateOf
 * reverses that packing.
 */
#include "StateBlocks.h"

namespace stateblocks
{
namespace
{
// The names under which the framework's VST3 hosting stores an instance's state.
constexpr auto hostStateTag = "VST3PluginState";
constexpr auto componentStateTag = "IComponent";
} // namespace

juce::String parameterTreeText (const std::vector<std::pair<juce::String, juce::String>>& idsAndValues)
{
    juce::XmlElement root ("TORVA");

    for (const auto& [id, value] : idsAndValues)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }

    // Single-line output keeps the text free of line breaks and indentation.
    return root.toString (juce::XmlElement::TextFormat().singleLine());
}

juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state (hostStateTag);
    // Base64 turns any bytes, damaged or hostile ones included, into text an XML element can
    // carry.
    state.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock componentState;

    // If the block is not JUCE binary XML or lacks the child, nothing is decoded and the result
    // stays empty.
    if (const auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* child = state->getChildByName (componentStateTag))
            componentState.fromBase64Encoding (child->getAllSubText());

    return componentState;
}
} // namespace stateblocks

#include "processor/VerbProcessor.h"

#include <cmath>

#include "processor/DataFolder.h"
#include "processor/Parameters.h"
#include "processor/StateBlock.h"
#include "processor/XmlIntake.h"

namespace
{
const juce::Identifier stateType ("TORVA");
} // namespace

VerbProcessor::VerbProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    typeValue = apvts.getRawParameterValue (params::type.id);
    predelayValue = apvts.getRawParameterValue (params::predelay.id);
    decayValue = apvts.getRawParameterValue (params::decay.id);
    sizeValue = apvts.getRawParameterValue (params::size.id);
    earlyValue = apvts.getRawParameterValue (params::early.id);
    lowCutValue = apvts.getRawParameterValue (params::lowCut.id);
    highCutValue = apvts.getRawParameterValue (params::highCut.id);
    modValue = apvts.getRawParameterValue (params::mod.id);
    widthValue = apvts.getRawParameterValue (params::width.id);
    mixValue = apvts.getRawParameterValue (params::mix.id);

    for (auto& sample : analysisRing)
        sample.store (0.0f);

    loadSettings();
}

VerbProcessor::~VerbProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VerbProcessor::createParameterLayout()
{
    using Attributes = juce::AudioParameterFloatAttributes;

    // The five percentages share one attribute set; the other units have one each.
    const auto percent = Attributes().withLabel ("%");

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { params::type.id, 1 }, params::type.name,
                                                              getReverbTypeNames(), (int) params::type.defaultValue,
                                                              juce::AudioParameterChoiceAttributes()));

    for (const auto* spec : params::all)
    {
        if (spec == &params::type)
            continue;

        const auto range = spec->centre > 0.0f ? makeCentredRange (spec->start, spec->end, spec->centre)
                                               : juce::NormalisableRange<float> (spec->start, spec->end);
        const auto attributes = juce::String (spec->unit) == "%" ? percent : Attributes().withLabel (spec->unit);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec->id, 1 }, spec->name,
                                                                 range, spec->defaultValue, attributes));
    }
    return layout;
}

const juce::String VerbProcessor::getName() const { return "T-ORVA"; }
void VerbProcessor::releaseResources() {}
double VerbProcessor::getTailLengthSeconds() const { return 20.0; }
bool VerbProcessor::acceptsMidi() const { return false; }
bool VerbProcessor::producesMidi() const { return false; }
bool VerbProcessor::hasEditor() const { return true; }
int VerbProcessor::getNumPrograms() { return 1; }
int VerbProcessor::getCurrentProgram() { return 0; }
void VerbProcessor::setCurrentProgram (int) {}
const juce::String VerbProcessor::getProgramName (int) { return {}; }
void VerbProcessor::changeProgramName (int, const juce::String&) {}

void VerbProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VerbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = stateblock::read (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    stateblock::dropValuesThatAreNotNumbers (*xml);
    stateblock::keepLastChildPerId (*xml);
    stateblock::keepOnlyParameters (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    writePlayingValuesIntoTree();
}

void VerbProcessor::writePlayingValuesIntoTree()
{
    // The tree keeps the texts of the block it came from. Where a parameter limited a
    // value to its range, or took its default, the child takes the value that plays,
    // so the next save describes exactly what was heard. A text longer than any
    // number needs is written afresh too, so a saved block stays small.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto child = apvts.state.getChildWithProperty ("id", ranged->paramID);
            const float playing = apvts.getRawParameterValue (ranged->paramID)->load();

            const auto& text = child.getProperty ("value");
            const bool describesPlaying = text.isString() ? text.toString().length() <= 32 && juce::exactlyEqual ((float) text, playing)
                                                          : (text.isDouble() || text.isInt()) && juce::exactlyEqual ((float) text, playing);

            if (child.isValid() && ! describesPlaying)
                child.setProperty ("value", playing, nullptr);
        }
    }
}

bool VerbProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void VerbProcessor::resetAllParameters()
{
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            ranged->beginChangeGesture();
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
            ranged->endChangeGesture();
        }
    }
}

juce::File VerbProcessor::getSettingsFile()
{
    return getDataFolder().getChildFile ("settings.xml");
}

void VerbProcessor::saveSettings()
{
    juce::XmlElement settings ("TORVASETTINGS");
    settings.setAttribute ("uiScale", (double) uiScale);
    settings.setAttribute ("showTooltips", showTooltips ? 1 : 0);
    settings.writeTo (getSettingsFile(), juce::XmlElement::TextFormat());
}

void VerbProcessor::loadSettings()
{
    const auto settings = xmlintake::parseFile (getSettingsFile());

    if (settings == nullptr)
        return;

    const auto scale = (float) settings->getDoubleAttribute ("uiScale", 1.0);
    // A scale that reads as not-a-number would pass the limit unchanged; it takes the default.
    uiScale = std::isnan (scale) ? 1.0f : juce::jlimit (0.5f, 2.0f, scale);
    showTooltips = settings->getBoolAttribute ("showTooltips", true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VerbProcessor();
}

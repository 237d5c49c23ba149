#include "processor/VerbProcessor.h"

#include <cmath>

#include "editor/VerbEditor.h"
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
    typeValue = apvts.getRawParameterValue ("type");
    predelayValue = apvts.getRawParameterValue ("predelay");
    decayValue = apvts.getRawParameterValue ("decay");
    sizeValue = apvts.getRawParameterValue ("size");
    earlyValue = apvts.getRawParameterValue ("early");
    lowCutValue = apvts.getRawParameterValue ("lowcut");
    highCutValue = apvts.getRawParameterValue ("highcut");
    modValue = apvts.getRawParameterValue ("mod");
    widthValue = apvts.getRawParameterValue ("width");
    mixValue = apvts.getRawParameterValue ("mix");

    for (auto& sample : analysisRing)
        sample.store (0.0f);

    loadSettings();
}

VerbProcessor::~VerbProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout VerbProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Attributes = juce::AudioParameterFloatAttributes;

    const auto percent = Attributes().withLabel ("%");
    const juce::NormalisableRange<float> percentRange (0.0f, 100.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "type", 1 }, "Type",
                                                              getReverbTypeNames(), (int) parameterDefaults::type,
                                                              juce::AudioParameterChoiceAttributes()));
    layout.add (std::make_unique<Float> (juce::ParameterID { "predelay", 1 }, "Pre-Delay",
                                         makeCentredRange (0.0f, 250.0f, 40.0f), parameterDefaults::predelay, Attributes().withLabel ("ms")));
    layout.add (std::make_unique<Float> (juce::ParameterID { "decay", 1 }, "Decay",
                                         makeCentredRange (0.2f, 20.0f, 2.5f), parameterDefaults::decay, Attributes().withLabel ("s")));
    layout.add (std::make_unique<Float> (juce::ParameterID { "size", 1 }, "Size", percentRange, parameterDefaults::size, percent));
    layout.add (std::make_unique<Float> (juce::ParameterID { "early", 1 }, "Early", percentRange, parameterDefaults::early, percent));
    layout.add (std::make_unique<Float> (juce::ParameterID { "lowcut", 1 }, "Low Cut",
                                         makeCentredRange (20.0f, 1000.0f, 150.0f), parameterDefaults::lowCut, Attributes().withLabel ("Hz")));
    layout.add (std::make_unique<Float> (juce::ParameterID { "highcut", 1 }, "High Cut",
                                         makeCentredRange (1000.0f, 20000.0f, 6000.0f), parameterDefaults::highCut, Attributes().withLabel ("Hz")));
    layout.add (std::make_unique<Float> (juce::ParameterID { "mod", 1 }, "Mod", percentRange, parameterDefaults::mod, percent));
    layout.add (std::make_unique<Float> (juce::ParameterID { "width", 1 }, "Width", percentRange, parameterDefaults::width, percent));
    layout.add (std::make_unique<Float> (juce::ParameterID { "mix", 1 }, "Mix", percentRange, parameterDefaults::mix, percent));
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

juce::AudioProcessorEditor* VerbProcessor::createEditor()
{
    return new VerbEditor (*this);
}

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
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    writePlayingValuesIntoTree();
}

void VerbProcessor::writePlayingValuesIntoTree()
{
    // The tree keeps the texts of the block it came from. Where a parameter limited a
    // value to its range, or took its default, the child takes the value that plays,
    // so the next save describes exactly what was heard.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            auto child = apvts.state.getChildWithProperty ("id", ranged->paramID);
            const float playing = apvts.getRawParameterValue (ranged->paramID)->load();

            if (child.isValid() && ! (child.hasProperty ("value") && juce::exactlyEqual ((float) child.getProperty ("value"), playing)))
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

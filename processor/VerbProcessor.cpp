#include "processor/VerbProcessor.h"

#include <cmath>

#include "processor/DataFolder.h"
#include "processor/NumberText.h"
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
    // What is saved is what plays: the raw values, read the way the engine reads them.
    // Each is written so that it reads back to the same float, and restoring sets it
    // exactly (see setStateInformation), so save, restore and save give the same bytes.
    const auto handles = rawValues();
    stateblock::Values values {};
    for (size_t i = 0; i < params::all.size(); ++i)
        values[i] = readRawValue (*handles[i], params::all[i]->defaultValue);

    if (const auto xml = stateblock::makeTree (apvts.state.getType(), values).createXml())
        copyXmlToBinary (*xml, destData);
}

void VerbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = stateblock::read (data, sizeInBytes);

    if (! root.has_value() || ! stateblock::isParameterTree (*root))
        return;

    const auto values = stateblock::valuesOf (*root, apvts);
    apvts.replaceState (stateblock::makeTree (apvts.state.getType(), values));

    // The framework passes each value through the parameter's normalised range and
    // back, which can move it by a rounding step, and it keeps the old value when the
    // new one is within a rounding step of it. The engine plays exactly the restored
    // value instead, whatever played before, so the next save gives the same text.
    const auto handles = rawValues();
    for (size_t i = 0; i < params::all.size(); ++i)
        handles[i]->store (values[i]);
}

std::array<std::atomic<float>*, params::all.size()> VerbProcessor::rawValues() const noexcept
{
    return { typeValue, predelayValue, decayValue, sizeValue, earlyValue,
             lowCutValue, highCutValue, modValue, widthValue, mixValue };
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

    if (! settings.has_value())
        return;

    // A scale that is not a number takes the default; any other, infinity included,
    // is limited to the range.
    if (const auto* text = settings->attribute ("uiScale"))
    {
        const float scale = numbertext::read (*text);
        uiScale = std::isnan (scale) ? 1.0f : juce::jlimit (0.5f, 2.0f, scale);
    }

    // As the framework reads a bool: true when the first character after any spaces
    // is 1, t or y in either case.
    if (const auto* text = settings->attribute ("showTooltips"))
    {
        const auto first = text->find_first_not_of (" \t\r\n");
        showTooltips = first != std::string::npos && std::string_view ("1tyTY").find ((*text)[first]) != std::string_view::npos;
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VerbProcessor();
}

// The processor shell: parameters, host state, buses and the reset command.

#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/NumberText.h"
#include "processor/VerbProcessor.h"
#include "processor/XmlIntake.h"
#include "support/GuardedBytes.h"
#include "support/ProcessorFixtures.h"
#include "support/StateWrapper.h"
#include "support/VerbProcessorProbe.h"

namespace
{
// One parameter in plain units: its range, its skew, its default value, that default mapped to
// 0..1, and the value that 0.5 maps back to.
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    float start, end, skew, defaultValue, normalisedDefault, valueAtHalf;
};

const ParameterRow parameterTable[] = {
    { "type", "Type", "", 0.0f, 5.0f, 1.0f, 1.0f, 0.2f, 0.0f },
    { "predelay", "Pre-Delay", "ms", 0.0f, 250.0f, 0.3782354f, 12.0f, 0.3171018f, 40.0f },
    { "decay", "Decay", "s", 0.2f, 20.0f, 0.3219788f, 2.2f, 0.4779986f, 2.5f },
    { "size", "Size", "%", 0.0f, 100.0f, 1.0f, 60.0f, 0.6f, 50.0f },
    { "early", "Early", "%", 0.0f, 100.0f, 1.0f, 35.0f, 0.35f, 50.0f },
    { "lowcut", "Low Cut", "Hz", 20.0f, 1000.0f, 0.3431391f, 120.0f, 0.4569531f, 150.0f },
    { "highcut", "High Cut", "Hz", 1000.0f, 20000.0f, 0.5192110f, 9000.0f, 0.6381919f, 6000.0f },
    { "mod", "Mod", "%", 0.0f, 100.0f, 1.0f, 30.0f, 0.3f, 50.0f },
    { "width", "Width", "%", 0.0f, 100.0f, 1.0f, 100.0f, 1.0f, 50.0f },
    { "mix", "Mix", "%", 0.0f, 100.0f, 1.0f, 30.0f, 0.3f, 50.0f },
};

// Serialises the processor's state and reads it back with JUCE's binary-to-XML reader, giving a
// comparable tree.
std::unique_ptr<juce::XmlElement> stateXml (VerbProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Values are read live from the parameter tree, in table order and in plain units.
std::vector<float> rawValues (VerbProcessor& processor)
{
    std::vector<float> values;
    for (const auto& row : parameterTable)
        values.push_back (processor.apvts.getRawParameterValue (row.id)->load());
    return values;
}

// Moves every parameter away from its default.
void changeEverything (VerbProcessor& processor)
{
    // Every value lands on the other side of 0.5 from where it was (size's 0.6 becomes 0.11), so
    // each parameter is guaranteed to change.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.83f : 0.11f);
}
} // namespace

TEST (Processor, ReportsItsIdentity)
{
    VerbProcessor processor;
    EXPECT_EQ (processor.getName(), "T-ORVA");
    // Equals the upper end of the decay range, 20 s.
    EXPECT_EQ (processor.getTailLengthSeconds(), 20.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    // The sample rate the processor holds before any prepareToPlay call.
    EXPECT_EQ (VerbProcessorProbe { processor }.sampleRate(), 48000.0);
}

TEST (Processor, ParametersMatchTheTable)
{
    VerbProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 10);

    for (int index = 0; index < 10; ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (64), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_NEAR (parameter->getDefaultValue(), row.normalisedDefault, 1e-6);
        EXPECT_TRUE (parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);

        // Type is a choice parameter: its choices are checked against the type names, and the skew
        // and centre checks are skipped.
        if (index == 0)
        {
            EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (parameter)->choices, getReverbTypeNames());
            continue;
        }

        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_NEAR (range.skew, row.skew, 1e-7);
        // The tolerance is relative, so large values such as 6000 Hz get a proportionally wider
        // margin.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.valueAtHalf, row.valueAtHalf * 1e-6);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue, row.defaultValue * 1e-6);
    }
}

TEST (Processor, TypeNamesAndCentredRange)
{
    EXPECT_EQ (getReverbTypeNames(), juce::StringArray ({ "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" }));

    // makeCentredRange gives the same skew as the framework's own centring.
    juce::NormalisableRange<float> reference (20.0f, 1000.0f);
    // The framework computes the reference skew, and makeCentredRange must match it exactly, not
    // just approximately.
    reference.setSkewForCentre (150.0f);
    EXPECT_EQ (makeCentredRange (20.0f, 1000.0f, 150.0f).skew, reference.skew);
}

TEST (Processor, StateBlockLayout)
{
    VerbProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // At least the eight header bytes plus the trailing zero must be present.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length is stored little-endian in bytes 4 to 7. It counts only the text, because the
    // eight header bytes and the final zero are excluded, which is why it equals size minus 9.
    const auto length = (juce::uint32) bytes[4] | ((juce::uint32) bytes[5] << 8) | ((juce::uint32) bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The XML is written on a single line with no newlines.
    EXPECT_FALSE (text.containsChar ('\n'));

    // Read back with the plug-in's own reader of outside XML.
    const auto root = xmlintake::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ (root->name, "TORVA");
    EXPECT_EQ (root->children.size(), 10u);

    for (const auto& row : parameterTable)
    {
        const xmlintake::Element* child = nullptr;
        // If several children share an id, the last one wins.
        for (const auto& c : root->children)
            if (c.attribute ("id") != nullptr && *c.attribute ("id") == row.id)
                child = &c;
        ASSERT_NE (child, nullptr) << row.id;
        EXPECT_EQ (child->name, "PARAM");
        EXPECT_NEAR (numbertext::read (*child->attribute ("value")), row.defaultValue, 1e-5) << row.id;
    }
}

TEST (Processor, StateRoundTripRestoresEveryValue)
{
    VerbProcessor source;
    changeEverything (source);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    VerbProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    const auto expected = rawValues (source);
    const auto actual = rawValues (restored);
    // The tolerance adds an absolute 1e-6 to the relative one, so values at or near zero still
    // pass.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], std::abs (expected[i]) * 1e-6 + 1e-6) << parameterTable[i].id;
}

TEST (Processor, RejectedStateBlocksChangeNothing)
{
    const auto validText = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TORVA><PARAM id=\"size\" value=\"5.0\"/></TORVA>");

    // Writes the length little-endian; -5 becomes the bytes FB FF FF FF as an unsigned value.
    auto withLength = [&] (int lengthField)
    {
        auto block = statewrapper::wrapXmlText (validText);
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (((juce::uint32) lengthField >> (8 * i)) & 0xff);
        return block;
    };
    auto withMagic = [&] (juce::uint8 first)
    {
        auto block = statewrapper::wrapXmlText (validText);
        static_cast<juce::uint8*> (block.getData())[0] = first;
        return block;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (statewrapper::wrapXmlText (validText).getData(), 8) },
        { "wrong magic", withMagic (0x57) },
        { "length 0", withLength (0) },
        { "negative length", withLength (-5) },
        { "not XML", statewrapper::wrapXmlText ("this is not xml at all") },
        { "another root", statewrapper::wrapXmlText ("<OTHER><PARAM id=\"size\" value=\"5.0\"/></OTHER>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VerbProcessor processor;
        // Captured as a string so that any change to any parameter would show in the comparison.
        const auto before = stateXml (processor)->toString();
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (stateXml (processor)->toString(), before);
        // Every rejected block holds a PARAM setting size to 5, yet size stays at its default of
        // 60.
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("size")->load(), 60.0f, 1e-4);
    }
}

TEST (Processor, AcceptedStateBlockVariants)
{
    // The root name is compared without regard to letter case.
    {
        VerbProcessor processor;
        const auto block = statewrapper::wrapXmlText ("<torva><PARAM id=\"size\" value=\"5.0\"/></torva>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.apvts.getRawParameterValue ("size")->load(), 5.0f);
    }
    // A length field larger than the block reads only the bytes that are there.
    {
        VerbProcessor processor;
        auto block = statewrapper::wrapXmlText ("<TORVA><PARAM id=\"size\" value=\"7.0\"/></TORVA>");
        // The text is under 256 bytes, so byte 5 of the length was zero; setting it to 0x7f adds
        // 32512 to the length.
        static_cast<juce::uint8*> (block.getData())[5] = 0x7f;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.apvts.getRawParameterValue ("size")->load(), 7.0f);
    }
    // The same without the final zero byte, and with nothing readable after the block:
    // a reader that trusted the length field would fault here.
    {
        VerbProcessor processor;
        auto block = statewrapper::wrapXmlText ("<TORVA><PARAM id=\"size\" value=\"8.0\"/></TORVA>");
        static_cast<juce::uint8*> (block.getData())[5] = 0x7f;
        const GuardedBytes atTheEnd ({ static_cast<const char*> (block.getData()), block.getSize() - 1 });
        processor.setStateInformation (atTheEnd.data(), atTheEnd.size());
        EXPECT_EQ (processor.apvts.getRawParameterValue ("size")->load(), 8.0f);
    }
}

TEST (Processor, DamagedParameterValuesStayInRange)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { "nan", 60.0f },   // not a number: the parameter takes its default
        { "inf", 100.0f },  // limited to the range
        { "-inf", 0.0f },
        { "1e30", 100.0f },
        { "-1e30", 0.0f },
        { "lots", 60.0f },  // not a number either
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        VerbProcessor processor;
        // Starts at 20, so that the "nan" and "lots" cases, which expect 60, show the default
        // being applied rather than the old value being kept.
        fixtures::setParameter (processor, "size", 20.0f);
        const auto block = statewrapper::wrapXmlText (juce::String ("<TORVA><PARAM id=\"size\" value=\"") + c.text + "\"/></TORVA>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("size")->load(), c.expected, 1e-4);

        // Even after damaged input, processing must produce only normal samples.
        processor.prepareToPlay (48000.0, 256);
        auto buffer = fixtures::makeNoise (2, 256, 3);
        fixtures::process (processor, buffer);
        EXPECT_TRUE (fixtures::allSamplesNormal (buffer));
    }
}

TEST (Processor, BusLayoutRule)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    VerbProcessor processor;
    for (const auto& c : cases)
    {
        // One input bus and one output bus; only matching mono or matching stereo is accepted.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, ResetAllParametersSendsOneGesturePerParameter)
{
    // Records only gesture begins and ends, tagged with the parameter index.
    struct GestureLog : juce::AudioProcessorListener
    {
        juce::StringArray events;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
    };

    VerbProcessor processor;
    changeEverything (processor);
    GestureLog log;
    processor.addListener (&log);
    processor.resetAllParameters();
    processor.removeListener (&log);

    juce::StringArray expected;
    // Each parameter's gesture is begun and ended before the next one opens, in index order 0 to
    // 9.
    for (int i = 0; i < 10; ++i)
        expected.addArray ({ "begin " + juce::String (i), "end " + juce::String (i) });
    EXPECT_EQ (log.events, expected);

    const auto values = rawValues (processor);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values[i], parameterTable[i].defaultValue, 1e-4) << parameterTable[i].id;
    // An exact check that type returns to choice index 1, where the loop above only checked it to
    // within 1e-4.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("type")->load(), 1.0f);
}

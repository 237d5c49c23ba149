// Hostile input from outside the program: state blocks from someone else's project,
// a damaged settings file. The framework's XML parser trusts its input, so every
// case runs on a small stack within a time limit: a recursion that is still possible
// crashes the test and a parser that loops for ever fails it, instead of passing by
// luck on a large stack or hanging the suite.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "processor/Parameters.h"
#include "processor/VerbProcessor.h"
#include "processor/XmlIntake.h"
#include "support/BoundedRun.h"
#include "support/ProcessorFixtures.h"
#include "support/ScopedDataFolder.h"

namespace
{
const char* const parameterIds[] = { "type", "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" };

std::string repeat (const std::string& s, int times)
{
    std::string out;
    out.reserve (s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// The framework's state wrapper around raw bytes, which need not be valid text.
juce::MemoryBlock wrapBytes (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::vector<float> rawValues (const VerbProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : parameterIds)
        values.push_back (processor.apvts.getRawParameterValue (id)->load());
    return values;
}

juce::MemoryBlock stateOf (VerbProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Restores a block on a small stack within the time limit. A run that does not end
// leaves the processor to the thread still using it.
bool restoreWithinLimits (std::unique_ptr<VerbProcessor>& processor, const juce::MemoryBlock& block)
{
    auto* p = processor.get();
    if (BoundedRun::finishes ([p, &block] { p->setStateInformation (block.getData(), (int) block.getSize()); }))
        return true;

    processor.release();
    return false;
}

// Every parameter holds a finite value within its range, the saved state holds one
// child per parameter whose value is exactly what plays, and audio stays finite.
void expectSafeAndSelfDescribing (VerbProcessor& processor)
{
    for (const auto* id : parameterIds)
    {
        const auto& range = processor.apvts.getParameterRange (id);
        const float value = processor.apvts.getRawParameterValue (id)->load();
        EXPECT_TRUE (value >= range.start && value <= range.end) << id << " plays " << value;
    }

    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* id : parameterIds)
    {
        int children = 0;
        for (auto* child : xml->getChildIterator())
        {
            if (child->getStringAttribute ("id") != id)
                continue;
            ++children;
            EXPECT_EQ (child->getStringAttribute ("value").getFloatValue(), processor.apvts.getRawParameterValue (id)->load()) << id;
        }
        EXPECT_EQ (children, 1) << id;
    }

    processor.prepareToPlay (48000.0, 256);
    for (int i = 0; i < 4; ++i)
    {
        auto noise = fixtures::makeNoise (2, 256, i);
        fixtures::process (processor, noise);
        EXPECT_TRUE (fixtures::allSamplesNormal (noise));
    }
}

std::unique_ptr<VerbProcessor> processorAwayFromDefaults()
{
    auto processor = std::make_unique<VerbProcessor>();
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.83f : 0.11f);
    return processor;
}
} // namespace

// Blocks that hung, crashed or overran the framework's parser are refused whole:
// the parameters stay as they were.
TEST (HostileInput, StateBlocksThatWouldBreakTheParserAreRefused)
{
    const std::string valid = "<TORVA>" + param ("size", "5") + "</TORVA>";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "a processing instruction before text", "<TORVA><?\?>b" },
        { "a processing instruction inside the root", "<TORVA>" + param ("size", "5") + "<?x y?></TORVA>" },
        { "a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + valid },
        { "a document type", "<!DOCTYPE TORVA [<!ENTITY e \"<a/>\">]><TORVA>&e;</TORVA>" },
        { "an entity no reader defines", "<TORVA>&e;" + param ("size", "5") + "</TORVA>" },
        { "a character reference to zero", "<TORVA a=\"&#0;\">" + param ("size", "5") + "</TORVA>" },
        { "a character reference past Unicode", "<TORVA a=\"&#x110000;\">" + param ("size", "5") + "</TORVA>" },
        { "\"/>\" hidden in attribute values, 5000 deep", "<TORVA>" + repeat ("<a v=\"/>\">", 5000) },
        { "\"/>\" hidden in text, then 5000 deep", "<TORVA>" + repeat ("/>", 5000) + repeat ("<a>", 5000) },
        { "\"/>\" hidden in attribute values, 200000 deep", "<TORVA>" + repeat ("<a v=\"/>\">", 200000) },
        { "17 levels deep", "<TORVA>" + repeat ("<a>", 16) + repeat ("</a>", 16) + "</TORVA>" },
        { "byte 0xFF after the root", "<TORVA>\xff" },
        { "a run of 0xE5", "<TORVA>" + repeat ("\xe5", 7) },
        { "a truncated sequence at the end", valid + "\xe2\x82" },
        { "an overlong slash", "<TORVA>\xc0\xaf" + param ("size", "5") + "</TORVA>" },
        { "a surrogate", "<TORVA>\xed\xa0\x80" + param ("size", "5") + "</TORVA>" },
        { "an unquoted value", "<TORVA><PARAM id=size value=5/></TORVA>" },
        { "no end tag", "<TORVA>" + param ("size", "5") },
        { "far larger than a state", "<TORVA>" + param ("size", "5") + repeat ("<!-- padding -->", 5000) + "</TORVA>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = processorAwayFromDefaults();
        const auto before = rawValues (*processor);

        ASSERT_TRUE (restoreWithinLimits (processor, wrapBytes (c.text))) << "the restore did not end";
        EXPECT_EQ (rawValues (*processor), before);
        expectSafeAndSelfDescribing (*processor);
    }
}

// Blocks that parse are taken in; numbers of any size read without overflow, and
// whatever the block repeats, the next save describes exactly what plays.
TEST (HostileInput, StateBlocksWithOddValuesPlayWhatTheySave)
{
    const struct
    {
        const char* what;
        std::string children;
        const char* id;
        float plays;
    } cases[] = {
        { "a huge exponent", param ("decay", "1e9999999999"), "decay", 20.0f },
        { "a huge negative exponent", param ("decay", "1e-9999999999"), "decay", 0.2f },
        { "a huge exponent after zeros", param ("decay", "-1e0000000000000000000001"), "decay", 0.2f },
        { "a huge exponent on the type", param ("type", "3e99999999999999999999"), "type", 5.0f },
        { "an attribute twice", "<PARAM id=\"size\" value=\"5\" value=\"500\"/>", "size", 5.0f },
        { "an id twice in one child", "<PARAM id=\"size\" id=\"mix\" value=\"5\"/>", "size", 5.0f },
        { "a parameter twice", param ("size", "5") + param ("size", "50"), "size", 50.0f },
        { "a value beyond the range", param ("size", "500"), "size", 100.0f },
        { "a value that is not a number", param ("size", "nan"), "size", params::size.defaultValue },
        { "a child without a value", "<PARAM id=\"size\"/>", "size", params::size.defaultValue },
        { "a value as binary", "<PARAM id=\"size\" base64:value=\"AAAA\"/>", "size", params::size.defaultValue },
        { "escaped text and comments", "<!-- a &amp; b --><PARAM id=\"size\" value=\"&#52;&#x32;\"/><![CDATA[<x>]]>", "size", 42.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = processorAwayFromDefaults();
        ASSERT_TRUE (restoreWithinLimits (processor, wrapBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TORVA>" + c.children + "</TORVA>")));
        EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue (c.id)->load(), c.plays);
        expectSafeAndSelfDescribing (*processor);

        VerbProcessor reloaded;
        const auto saved = stateOf (*processor);
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (rawValues (reloaded), rawValues (*processor));
    }
}

// A settings file is read whenever a processor is made, so a damaged one would break
// every project; it gives the defaults, or values within the preference ranges.
TEST (HostileInput, SettingsFilesNeverBreakConstruction)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    const struct
    {
        const char* what;
        std::string bytes;
        float scale;
        bool tooltips;
    } cases[] = {
        { "a processing instruction before text", "<S><?\?>b", 1.0f, true },
        { "\"/>\" hidden in attribute values, 5000 deep", "<S uiScale=\"1.5\">" + repeat ("<a v=\"/>\">", 5000), 1.0f, true },
        { "\"/>\" hidden in text, then 5000 deep", "<S uiScale=\"1.5\">" + repeat ("/>", 5000) + repeat ("<a>", 5000), 1.0f, true },
        { "byte 0xFF", "<S uiScale=\"1.5\">\xff</S>", 1.0f, true },
        { "a run of 0xE5", "<S uiScale=\"1.5\" showTooltips=\"0\">" + repeat ("\xe5", 9) + "</S>", 1.0f, true },
        { "a document type naming a file", "<!DOCTYPE S SYSTEM \"/etc/hostname\"><S uiScale=\"1.5\"/>", 1.0f, true },
        { "larger than the limit", declaration + "<S uiScale=\"1.5\" showTooltips=\"0\"/>" + repeat (" ", 70000), 1.0f, true },
        { "a huge exponent", declaration + "<S uiScale=\"1e9999999999\" showTooltips=\"0\"/>", 2.0f, false },
        { "a huge negative exponent", declaration + "<S uiScale=\"1e-9999999999\"/>", 0.5f, true },
        { "not a number", declaration + "<S uiScale=\"nan\"/>", 1.0f, true },
        { "an attribute twice", declaration + "<S uiScale=\"0.75\" uiScale=\"1.5\"/>", 0.75f, true },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf" + declaration + "<S uiScale=\"1.25\" showTooltips=\"0\"/>", 1.25f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedDataFolder folder;
        folder.settingsFile().replaceWithData (c.bytes.data(), c.bytes.size());

        std::unique_ptr<VerbProcessor> processor;
        ASSERT_TRUE (BoundedRun::finishes ([&processor] { processor = std::make_unique<VerbProcessor>(); })) << "construction did not end";
        EXPECT_EQ (processor->uiScale, c.scale);
        EXPECT_EQ (processor->showTooltips, c.tooltips);

        // What is saved reads back the same.
        processor->saveSettings();
        VerbProcessor reloaded;
        EXPECT_EQ (reloaded.uiScale, processor->uiScale);
        EXPECT_EQ (reloaded.showTooltips, processor->showTooltips);
    }
}

// The intake takes in everything the program writes and the XML forms a reader
// meets in the wild, and refuses the rest by its token, not by a guess.
TEST (HostileInput, IntakeReadsTokensAsTheParserDelimitsThem)
{
    const struct
    {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        { "a saved settings file", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TORVASETTINGS uiScale=\"1.0\" showTooltips=\"0\"/>\r\n", true },
        { "quotes of both kinds and escapes", "<a x='\"&lt;/a&gt;' y=\"'&apos;&quot;&amp;\"/>", true },
        { "end tags and text with >", "<a > b > c <b></b ></a>", true },
        { "comments and CDATA holding markup", "<!-- <a> --><a><!-- <?x?> --><![CDATA[<?x?><b>]]></a>", true },
        { "non-ASCII text", "<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5</a>", true },
        { "trailing bytes after the root", "<a/>junk <b", true },
        { "16 levels deep", repeat ("<a>", 16) + repeat ("</a>", 16), true },
        { "17 levels deep", repeat ("<a>", 17) + repeat ("</a>", 17), false },
        { "an unterminated comment", "<a><!-- x </a>", false },
        { "an unterminated CDATA section", "<a><![CDATA[ x </a>", false },
        { "an unterminated attribute value", "<a x=\"1/>", false },
        { "an attribute without a value", "<a x/>", false },
        { "a space before the tag name", "< a/>", false },
        { "text before the root", "x<a/>", false },
        { "nothing but a declaration", "<?xml version=\"1.0\"?>", false },
        { "a reference without its semicolon", "<a>&amp</a>", false },
        { "a decimal reference with letters", "<a>&#1a;</a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xmlintake::isAcceptable (c.text.data(), c.text.size()), c.accepted) << c.what;

    // The text ends at its first zero byte, as the framework reads it.
    const std::string withZero ("<a/>\0\xff", 6);
    EXPECT_TRUE (xmlintake::isAcceptable (withZero.data(), withZero.size()));
}

TEST (HostileInput, ExponentsAreBoundedWithoutChangingTheNumber)
{
    const struct
    {
        const char* text;
        const char* bounded;
    } cases[] = {
        { "1e9999999999", "1e999999" },
        { "-2.5E-00000000000000000000000000012345678", "-2.5E-999999" },
        { "1e+1234567", "1e+999999" },
        { "1e123456", "1e123456" },
        { "1e00000000000000000000005", "1e00000000000000000000005" },
        { "e99999999999 and e1", "e999999 and e1" },
        { "12.5", "12.5" },
    };

    for (const auto& c : cases)
    {
        const auto bounded = xmlintake::withBoundedExponents (c.text);
        EXPECT_EQ (bounded, c.bounded);
        if (juce::String (c.text).length() < 40)
            EXPECT_EQ (bounded.getDoubleValue(), std::strtod (c.text, nullptr)) << c.text;
    }
}

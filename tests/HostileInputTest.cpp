// Hostile input from outside the program: state blocks from someone else's project,
// a damaged settings file. Every restore and construction runs on a small stack
// within a time limit: a recursion that is still possible crashes the test and a
// parser that loops for ever fails it, instead of passing by luck on a large stack or
// hanging the suite.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "processor/NumberText.h"
#include "processor/Parameters.h"
#include "processor/StateBlock.h"
#include "processor/VerbProcessor.h"
#include "processor/XmlIntake.h"
#include "support/BoundedRun.h"
#include "support/ProcessorFixtures.h"
#include "support/ScopedDataFolder.h"
#include "support/StateWrapper.h"

namespace
{
// The ten parameter ids in a fixed order: rawValues lists values in this order, and the state
// check expects exactly this many children in a saved state.
const char* const parameterIds[] = { "type", "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" };

// Joins `times` copies of s, so repeat ("<a>", 3) gives "<a><a><a>" and zero copies give an empty
// string; the reserve sizes the buffer once for inputs of tens of thousands of tags.
std::string repeat (const std::string& s, int times)
{
    std::string out;
    out.reserve (s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Puts id and value inside the quotes exactly as given, with no escaping, so a case can place a
// raw reference such as "5&#1;" in the value; param ("size", "5") gives <PARAM id="size"
// value="5"/>.
std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Reads the value each parameter plays, in parameterIds order, so comparing two of these vectors
// checks every parameter for exact float equality.
std::vector<float> rawValues (const VerbProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : parameterIds)
        values.push_back (processor.apvts.getRawParameterValue (id)->load());
    return values;
}

juce::MemoryBlock stateOf (VerbProcessor& processor)
{
    // Whatever getStateInformation writes, returned so that saves can be compared byte for byte.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The XML text of a state block.
juce::String textOf (const juce::MemoryBlock& block)
{
    // Skips 8 bytes in front of the text and leaves off the block's last byte, so a 100-byte block
    // gives the 91 characters from offset 8 to 98.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Restores a block on a small stack within the time limit. A run that does not end
// leaves the processor to the thread still using it.
bool restoreWithinLimits (std::unique_ptr<VerbProcessor>& processor, const juce::MemoryBlock& block)
{
    // A raw pointer is captured so that the run's closure never owns the processor.
    auto* p = processor.get();
    if (BoundedRun::finishes ([p, &block] { p->setStateInformation (block.getData(), (int) block.getSize()); }))
        return true;

    // The processor is given up without being deleted, and the pointer becomes null; callers must
    // stop after false, which the ASSERT_TRUE around each call does before any later dereference.
    processor.release();
    return false;
}

// Every parameter holds a finite value within its range; the saved state is the
// program's own form (the root and one PARAM per parameter) and reads back, with the
// intake, to exactly what plays; restoring it into a new processor plays the same and
// saves the same bytes; and audio stays finite.
void expectSafeAndSelfDescribing (VerbProcessor& processor)
{
    // A NaN fails both comparisons, so an unreadable value that reached a parameter is caught here
    // as well as one outside its range.
    for (const auto* id : parameterIds)
    {
        const auto& range = processor.apvts.getParameterRange (id);
        const float value = processor.apvts.getRawParameterValue (id)->load();
        EXPECT_TRUE (value >= range.start && value <= range.end) << id << " plays " << value;
    }

    const auto block = stateOf (processor);
    // The saved block is read back with the program's own reader, not the framework's, so the
    // check does not rest on what the framework would accept.
    const auto root = stateblock::read (block.getData(), (int) block.getSize());
    ASSERT_TRUE (root.has_value()) << block.toString();
    EXPECT_EQ (root->name, "TORVA");
    // With one PARAM per id and the count equal to the number of ids, no extra child can be
    // present.
    EXPECT_EQ (root->children.size(), std::size (parameterIds));
    for (const auto* id : parameterIds)
    {
        // Counts the children carrying this id; a duplicate or a missing one fails the count of 1
        // below.
        int children = 0;
        for (const auto& child : root->children)
        {
            if (child.attribute ("id") == nullptr || *child.attribute ("id") != id)
                continue;
            ++children;
            ASSERT_NE (child.attribute ("value"), nullptr) << id;
            // The saved text must carry enough digits to read back to exactly the float that
            // plays, not merely one close to it.
            EXPECT_EQ (numbertext::read (*child.attribute ("value")), processor.apvts.getRawParameterValue (id)->load()) << id;
        }
        EXPECT_EQ (children, 1) << id;
    }

    // A processor made fresh, at its defaults, must reach the same values and then save the same
    // bytes, so the saved state is a fixed point of save and restore.
    VerbProcessor reloaded;
    reloaded.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (rawValues (reloaded), rawValues (processor));
    EXPECT_EQ (stateOf (reloaded), block);

    // Four blocks of stereo noise, each made from a different value of i, must come out with every
    // sample normal after processing.
    processor.prepareToPlay (48000.0, 256);
    for (int i = 0; i < 4; ++i)
    {
        auto noise = fixtures::makeNoise (2, 256, i);
        fixtures::process (processor, noise);
        EXPECT_TRUE (fixtures::allSamplesNormal (noise));
    }
}

// Each normalised value below 0.5 becomes 0.83 and any other becomes 0.11, so every parameter
// moves more than 0.33 from where it started; a default of 0.2 becomes 0.83, and a restore that
// fell back to defaults would show as a change.
std::unique_ptr<VerbProcessor> processorAwayFromDefaults()
{
    auto processor = std::make_unique<VerbProcessor>();
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.83f : 0.11f);
    return processor;
}
} // namespace

// Blocks that once hung, crashed or overran a parser, or that only a document type
// could make mean something, are refused whole: the parameters stay as they were.
TEST (HostileInput, StateBlocksThatWouldBreakAParserAreRefused)
{
    // A minimal well-formed state, used as the prefix for the cases that add something after the
    // root.
    const std::string valid = "<TORVA>" + param ("size", "5") + "</TORVA>";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "a processing instruction before text", "<TORVA><?\?>b" },
        { "a processing instruction inside the root", "<TORVA>" + param ("size", "5") + "<?x y?></TORVA>" },
        { "a processing instruction after the root", valid + "<?x y?>" },
        { "a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + valid },
        { "a document type", "<!DOCTYPE TORVA><TORVA>" + param ("size", "5") + "</TORVA>" },
        { "an entity that expands to a parameter", "<!DOCTYPE TORVA [<!ENTITY p '" + param ("mix", "99") + "'>]><TORVA>&p;</TORVA>" },
        { "an entity that refers to itself", "<!DOCTYPE TORVA [<!ENTITY e \"&e;\">]><TORVA>&e;" + param ("size", "5") + "</TORVA>" },
        { "a document type naming a file", "<!DOCTYPE TORVA SYSTEM \"/etc/hostname\"><TORVA>" + param ("size", "5") + "</TORVA>" },
        { "an entity no reader defines", "<TORVA>&e;" + param ("size", "5") + "</TORVA>" },
        { "a character reference to zero", "<TORVA a=\"&#0;\">" + param ("size", "5") + "</TORVA>" },
        { "a character reference past Unicode", "<TORVA a=\"&#x110000;\">" + param ("size", "5") + "</TORVA>" },
        { "a character reference to a control character", "<TORVA>" + param ("size", "5&#1;") + "</TORVA>" },
        { "\"<!-->\" opening a comment that hides a hang", "<TORVA><!--></TORVA>--><?\?>x" },
        { "\"<!--->\" opening a comment that hides a hang", "<TORVA><!---></TORVA>--><?\?>x" },
        { "\"<!-->\" then an unterminated character reference", "<TORVA><!--></TORVA>-->" + param ("size", "5") + "&#x3" },
        { "\"<!-->\" then 21000 elements deep", "<TORVA><!--></TORVA>-->" + repeat ("<a>", 21000) },
        { "\"/>\" hidden in attribute values, 5000 deep", "<TORVA>" + repeat ("<a v=\"/>\">", 5000) },
        { "\"/>\" hidden in text, then 5000 deep", "<TORVA>" + repeat ("/>", 5000) + repeat ("<a>", 5000) },
        { "17 levels deep as start and end tags", "<TORVA>" + repeat ("<a>", 16) + repeat ("</a>", 16) + "</TORVA>" },
        { "17 levels deep with an empty element", "<TORVA>" + repeat ("<a>", 15) + "<x/>" + repeat ("</a>", 15) + "</TORVA>" },
        { "an attribute twice", "<TORVA><PARAM id=\"size\" value=\"5\" value=\"500\"/></TORVA>" },
        // The text is UTF-8 whatever its declaration names: a byte that only Latin-1
        // reads as a letter makes it not well-formed.
        { "a Latin-1 declaration over a Latin-1 letter", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TORVA><!-- caf\xe9 -->" + param ("size", "5") + "</TORVA>" },
        { "byte 0xFF after the root", "<TORVA>\xff" },
        { "a run of 0xE5", "<TORVA>" + repeat ("\xe5", 7) },
        { "a truncated sequence at the end", valid + "\xe2\x82" },
        { "an overlong slash", "<TORVA>\xc0\xaf" + param ("size", "5") + "</TORVA>" },
        { "a surrogate", "<TORVA>\xed\xa0\x80" + param ("size", "5") + "</TORVA>" },
        { "an unquoted value", "<TORVA><PARAM id=size value=5/></TORVA>" },
        { "no end tag", "<TORVA>" + param ("size", "5") },
        { "markup after the root", valid + "<TORVA/>" },
        { "far larger than a state", "<TORVA>" + param ("size", "5") + repeat ("<!-- padding -->", 5000) + "</TORVA>" },
    };

    // Each case starts from a new processor away from its defaults; refused whole means even the
    // size of 5 in an otherwise valid text must not be applied.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = processorAwayFromDefaults();
        const auto before = rawValues (*processor);

        // If the restore never ends, the processor has been released and the assert stops the test
        // before it is touched.
        ASSERT_TRUE (restoreWithinLimits (processor, statewrapper::wrapBytes (c.text))) << "the restore did not end";
        EXPECT_EQ (rawValues (*processor), before);
        expectSafeAndSelfDescribing (*processor);
    }
}

// Blocks that are well-formed are taken in and play exactly what their texts mean,
// whatever played before; the next save describes exactly that.
TEST (HostileInput, StateBlocksPlayWhatTheirTextsMean)
{
    // The float just below 522.6296f, toward zero; it is written with nine decimals in the case
    // below and must read back to exactly this float, not to its neighbour.
    const auto lowCut = std::nextafter (522.6296f, 0.0f); // once saved as a value that restored another
    // Each case gives the children of the root, the parameter to check and the float it must play
    // after the restore.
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
        { "many zeros before an exponent", param ("decay", "0.0000000000000000001e20"), "decay", 10.0f },
        { "zero with a large exponent", param ("mix", "0e400"), "mix", 0.0f },
        { "a tiny number written with a large exponent", param ("mix", "0." + std::string (400, '0') + "1e350"), "mix", 0.0f },
        { "beyond the float range", param ("mix", "1e350"), "mix", 100.0f },
        { "a fraction with a signed exponent beyond the range", param ("decay", "0.01e+41"), "decay", 20.0f },
        { "an upper-case exponent below the range", param ("decay", "1E-50"), "decay", 0.2f },
        { "a thousand digits", param ("decay", "1" + std::string (1100, '0')), "decay", 20.0f },
        { "digits past float precision", param ("lowcut", "522.62960000000000000000000000001"), "lowcut", 522.6296f },
        { "a value between two saves", param ("lowcut", "522.629333"), "lowcut", 522.629333f },
        { "the float below", param ("lowcut", juce::String (lowCut, 9).toStdString()), "lowcut", lowCut },
        { "spaces around the number", param ("size", " \t42 "), "size", 42.0f },
        { "a type between two indices", param ("type", "2.7"), "type", 3.0f },
        { "a parameter twice", param ("size", "5") + param ("size", "50"), "size", 50.0f },
        { "an id twice over two children", "<PARAM id=\"size\" value=\"5\"/><OTHER id=\"size\" value=\"6\"/>", "size", 6.0f },
        { "a value beyond the range", param ("size", "500"), "size", 100.0f },
        { "minus infinity", param ("size", "-inf"), "size", 0.0f },
        { "not a number", param ("size", "nan"), "size", params::size.defaultValue },
        { "words", param ("size", "lots"), "size", params::size.defaultValue },
        { "hexadecimal", param ("size", "0x10"), "size", params::size.defaultValue },
        { "a unit after the number", param ("size", "10%"), "size", params::size.defaultValue },
        { "an empty value", param ("size", ""), "size", params::size.defaultValue },
        { "a child without a value", "<PARAM id=\"size\"/>", "size", params::size.defaultValue },
        { "a value as binary", "<PARAM id=\"size\" base64:value=\"AAAA\"/>", "size", params::size.defaultValue },
        { "escaped text and comments", "<!-- a &amp; b --><PARAM id=\"size\" value=\"&#0052;&#x32;\"/><![CDATA[<x>]]>", "size", 42.0f },
        { "a comment that holds \"<?\"", "<!--> <? -->" + param ("size", "7"), "size", 7.0f },
        { "a name that is not ASCII", "<\xc3\x84RGER/>" + param ("size", "8"), "size", 8.0f },
        { "16 levels deep", repeat ("<a>", 14) + "<x/>" + repeat ("</a>", 14) + param ("size", "9"), "size", 9.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case runs from defaults and from values away from them, so a bad value must give
        // the default even when something else played before, and a good value must win over both.
        for (const bool fromDefaults : { true, false })
        {
            auto processor = fromDefaults ? std::make_unique<VerbProcessor>() : processorAwayFromDefaults();
            // Each case is wrapped in the declaration and the root, so only the children differ.
            ASSERT_TRUE (restoreWithinLimits (processor, statewrapper::wrapBytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TORVA>" + c.children + "</TORVA>")));
            EXPECT_EQ (processor->apvts.getRawParameterValue (c.id)->load(), c.plays);
            expectSafeAndSelfDescribing (*processor);
        }
    }
}

// Whatever a host sets, save, restore and save again give the same bytes and the same
// values, the skewed ranges included, and what the program saved before still loads.
TEST (HostileInput, SavedStatesAreFixedPoints)
{
    // The fixed seed makes every round, and its traced state text, the same on each run.
    juce::Random random (2026);
    for (int round = 0; round < 400; ++round)
    {
        VerbProcessor processor;
        // Random normalised values reach every point of the skewed ranges, not only the round
        // values a user would type.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        // On a failure the trace prints the state text that was being checked.
        SCOPED_TRACE (textOf (stateOf (processor)).toStdString());
        expectSafeAndSelfDescribing (processor);
    }

    // A new processor saves exactly what it always did.
    VerbProcessor fresh;
    // Pins the exact bytes of a fresh save: the space after the declaration, the children ordered
    // by id and every digit of each value; a change to the writer's order or its number format
    // fails here.
    EXPECT_EQ (textOf (stateOf (fresh)),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TORVA><PARAM id=\"decay\" value=\"2.200000286102295\"/><PARAM id=\"early\" value=\"35.0\"/>"
               "<PARAM id=\"highcut\" value=\"9000.0\"/><PARAM id=\"lowcut\" value=\"120.0000076293945\"/>"
               "<PARAM id=\"mix\" value=\"30.00000190734863\"/><PARAM id=\"mod\" value=\"30.00000190734863\"/>"
               "<PARAM id=\"predelay\" value=\"12.00000190734863\"/><PARAM id=\"size\" value=\"60.00000381469727\"/>"
               "<PARAM id=\"type\" value=\"1.0\"/><PARAM id=\"width\" value=\"100.0\"/></TORVA>");
}

// A settings file is read whenever a processor is made, so a damaged one would break
// every project; it gives the defaults, or values within the preference ranges.
TEST (HostileInput, SettingsFilesNeverBreakConstruction)
{
    // A declaration followed by two CRLF pairs, as in the saved settings file the intake test
    // accepts.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    // The UTF-8 byte-order mark, EF BB BF.
    const std::string bom = "\xef\xbb\xbf";
    // Each case gives the bytes of the file and the scale and tooltip setting a new processor must
    // have; 1.0 and true are the defaults.
    const struct
    {
        const char* what;
        std::string bytes;
        float scale;
        // A file refused whole gives both defaults, even when it also names an attribute that
        // would otherwise be valid, as the run of 0xE5 with showTooltips="0" does.
        bool tooltips;
    } cases[] = {
        { "a processing instruction before text", "<S><?\?>b", 1.0f, true },
        { "\"<!-->\" opening a comment that hides a hang", "<S uiScale=\"1.5\"><!--></S>--><?\?>x", 1.0f, true },
        { "\"<!-->\" then 21000 elements deep", "<S uiScale=\"1.5\"><!--></S>-->" + repeat ("<a>", 21000), 1.0f, true },
        { "\"/>\" hidden in attribute values, 5000 deep", "<S uiScale=\"1.5\">" + repeat ("<a v=\"/>\">", 5000), 1.0f, true },
        { "byte 0xFF", "<S uiScale=\"1.5\">\xff</S>", 1.0f, true },
        { "a run of 0xE5", "<S uiScale=\"1.5\" showTooltips=\"0\">" + repeat ("\xe5", 9) + "</S>", 1.0f, true },
        { "a document type naming a file", "<!DOCTYPE S SYSTEM \"/etc/hostname\"><S uiScale=\"1.5\"/>", 1.0f, true },
        { "an entity that sets the scale", "<!DOCTYPE S [<!ENTITY v \"1.5\">]><S uiScale=\"&v;\"/>", 1.0f, true },
        { "larger than the limit", declaration + "<S uiScale=\"1.5\" showTooltips=\"0\"/>" + repeat (" ", 70000), 1.0f, true },
        { "larger than the limit after a byte-order mark", bom + declaration + "<S uiScale=\"1.5\"/>" + repeat (" ", 70000), 1.0f, true },
        { "an attribute twice", declaration + "<S uiScale=\"0.75\" uiScale=\"1.5\"/>", 1.0f, true },
        { "a huge exponent", declaration + "<S uiScale=\"1e9999999999\" showTooltips=\"0\"/>", 2.0f, false },
        { "a huge negative exponent", declaration + "<S uiScale=\"1e-9999999999\"/>", 0.5f, true },
        { "not a number", declaration + "<S uiScale=\"nan\"/>", 1.0f, true },
        { "words", declaration + "<S uiScale=\"big\"/>", 1.0f, true },
        { "many zeros before an exponent", declaration + "<S uiScale=\"0.0000000000000000001e19\"/>", 1.0f, true },
        { "a UTF-8 byte-order mark", bom + declaration + "<S uiScale=\"1.25\" showTooltips=\"0\"/>", 1.25f, false },
        { "exactly at the limit after a byte-order mark", bom + "<S uiScale=\"1.25\"/>" + repeat (" ", (int) xmlintake::maxBytes - 19), 1.25f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own data folder, so its settings file is the one a new processor
        // reads.
        ScopedDataFolder folder;
        folder.settingsFile().replaceWithData (c.bytes.data(), c.bytes.size());

        std::unique_ptr<VerbProcessor> processor;
        // Construction itself reads the settings file, so it runs on the small stack within the
        // time limit.
        ASSERT_TRUE (BoundedRun::finishes ([&processor] { processor = std::make_unique<VerbProcessor>(); })) << "construction did not end";
        EXPECT_EQ (processor->uiScale, c.scale);
        EXPECT_EQ (processor->showTooltips, c.tooltips);

        // What is saved reads back the same.
        processor->saveSettings();
        // A second processor reads the file just saved and must get the same values, so what is
        // saved always reads back.
        VerbProcessor reloaded;
        EXPECT_EQ (reloaded.uiScale, processor->uiScale);
        EXPECT_EQ (reloaded.showTooltips, processor->showTooltips);
    }
}

// The intake takes in every well-formed document within its limits, and nothing else.
TEST (HostileInput, IntakeTakesInWellFormedDocumentsWithinItsLimits)
{
    const std::string bom = "\xef\xbb\xbf";
    // "<a>" and "</a>" take 7 bytes and spaces fill the rest, so sized (10) is "<a>   </a>",
    // exactly 10 bytes.
    const auto sized = [] (size_t bytes) { return "<a>" + std::string (bytes - 7, ' ') + "</a>"; };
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
        { "a comment opened by \"<!-->\"", "<a><!--> <? --></a>", true },
        { "non-ASCII text and names", "<\xc3\xa9>\xe2\x82\xac\xf0\x9f\x8e\xb5</\xc3\xa9>", true },
        { "character references with leading zeros", "<a>&#0065;&#x0041;</a>", true },
        { "a declaration naming another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa9</a>", true },
        { "a Latin-1 declaration over a byte UTF-8 refuses", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>", false },
        { "an ASCII declaration over UTF-8 letters", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xc3\xa9</a>", true },
        { "a UTF-16 declaration over 8-bit text", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", true },
        { "a byte-order mark", bom + "<a/>", true },
        { "16 levels deep", repeat ("<a>", 15) + "<a/>" + repeat ("</a>", 15), true },
        { "17 levels deep", repeat ("<a>", 16) + "<a/>" + repeat ("</a>", 16), false },
        { "exactly the limit", sized (xmlintake::maxBytes), true },
        { "exactly the limit after a byte-order mark", bom + sized (xmlintake::maxBytes), true },
        { "one byte over the limit", sized (xmlintake::maxBytes + 1), false },
        { "one byte over the limit after a byte-order mark", bom + sized (xmlintake::maxBytes + 1), false },
        { "a comment that \"<!-->\" does not end", "<a><!--></a>", false },
        { "a comment that \"<!--->\" does not end", "<a><!---></a>", false },
        { "a processing instruction", "<a><?x?></a>", false },
        { "a document type", "<!DOCTYPE a><a/>", false },
        { "text after the root", "<a/>junk", false },
        { "an unterminated CDATA section", "<a><![CDATA[ x </a>", false },
        { "an attribute without a value", "<a x/>", false },
        { "text before the root", "x<a/>", false },
        { "nothing but a declaration", "<?xml version=\"1.0\"?>", false },
        { "a reference without its semicolon", "<a>&amp</a>", false },
        { "a UTF-16 byte-order mark", "\xff\xfe<\0a\0/\0>\0", false },
    };

    // Only whether a tree comes back is checked here; the tree itself is checked below.
    for (const auto& c : cases)
        EXPECT_EQ (xmlintake::parse (c.text.data(), c.text.size()).has_value(), c.accepted) << c.what;

    // The text ends at its first zero byte, as the framework's wrapper reads it.
    const std::string withZero ("<a/>\0\xff", 6);
    EXPECT_TRUE (xmlintake::parse (withZero.data(), withZero.size()).has_value());

    // The tree: names, attributes in document order with their references resolved,
    // child elements in order; text is not kept.
    const std::string text = "<r a=\"1\" b='&lt;&#x41;'><c/>text<d e=\"\"><f/></d></r>";
    // The text between c and d is dropped, so the root has two children, and b's references
    // resolve to "<A".
    const auto root = xmlintake::parse (text.data(), text.size());
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ (root->name, "r");
    EXPECT_EQ (root->attributes, (decltype (root->attributes) { { "a", "1" }, { "b", "<A" } }));
    ASSERT_EQ (root->children.size(), 2u);
    EXPECT_EQ (root->children[0].name, "c");
    EXPECT_EQ (root->children[1].name, "d");
    // An empty value still counts as present; only a missing attribute gives null.
    EXPECT_NE (root->children[1].attribute ("e"), nullptr);
    EXPECT_EQ (root->children[1].attribute ("x"), nullptr);
    ASSERT_EQ (root->children[1].children.size(), 1u);

    // Bytes mean what UTF-8 says, not what the declaration names: C3 A9 is one letter.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xc3\xa9\"/>";
    // The declaration names Latin-1, but C3 A9 stays as those two bytes in the attribute.
    const auto declared = xmlintake::parse (latin1.data(), latin1.size());
    ASSERT_TRUE (declared.has_value());
    EXPECT_EQ (declared->attributes, (decltype (declared->attributes) { { "a", "\xc3\xa9" } }));
}

// The reader either gives the exact nearest float, infinity past the range and zero below it, or
// NaN for anything it refuses.
TEST (HostileInput, NumbersReadExactly)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        std::string text;
        // Since NaN equals nothing, these cases are checked with isnan below instead of EXPECT_EQ.
        float value; // NaN: not a number
    } cases[] = {
        { "2.5", 2.5f },
        { " \t2.5\r\n", 2.5f },
        { "-0.75", -0.75f },
        { "1e3", 1000.0f },
        { "522.6296", 522.6296f },
        { "0.0000000000000000001e20", 10.0f },
        { "0e400", 0.0f },
        { "0." + std::string (400, '0') + "1e350", 0.0f },
        { "1" + std::string (1100, '0'), inf },
        { "1e350", inf },
        { "-1e350", -inf },
        { "1e-350", 0.0f },
        { "0.01e+41", inf },                       // a fraction with a signed exponent
        { "-0.5e+39", -inf },
        { "0." + std::string (60, '0') + "1e+5", 0.0f },
        { "1E-50", 0.0f },                         // an upper-case exponent mark
        { "-2.5E-60", -0.0f },
        { "0.01E+41", inf },
        { "1e99999999999999999999999", inf },
        { "1e-99999999999999999999999", 0.0f },
        { "0.000001e-99999999999999999999999", 0.0f },
        { "3.4028235e38", std::numeric_limits<float>::max() },
        { "inf", inf },
        { "-Infinity", -inf },
        { "nan", std::nanf ("") },
        { "", std::nanf ("") },
        { "   ", std::nanf ("") },
        { "lots", std::nanf ("") },
        { "0x10", std::nanf ("") },
        { "+2", std::nanf ("") },
        { "1.5ms", std::nanf ("") },
        { "1 2", std::nanf ("") },
        { "1e", std::nanf ("") },
    };

    for (const auto& c : cases)
    {
        // Each text is read once; whitespace around it is allowed, as " \t2.5\r\n" shows, but any
        // other trailing character, as in "1.5ms", gives NaN.
        const float read = numbertext::read (c.text);
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (read)) << c.text << " reads as " << read;
        else
            EXPECT_EQ (read, c.value) << c.text;
    }
}

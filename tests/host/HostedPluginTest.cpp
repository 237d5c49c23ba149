// The built VST3 as a host sees it: what a scan reports, the parameters a host
// automates, audio through the plug-in, and saving and loading project state,
// well-formed, damaged and hostile.

#include "HostedPluginFixture.h"
#include "StateBlocks.h"
#include "support/BoundedRun.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using namespace statewrapper;

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    float normalisedDefault;
    const char* defaultText; // the default in the parameter's own unit, as a state block holds it
};

constexpr ParameterRow parameterTable[] = {
    { "type", "Type", 0.2f, "1" },
    { "predelay", "Pre-Delay", 0.3171018f, "12" },
    { "decay", "Decay", 0.4779986f, "2.2" },
    { "size", "Size", 0.6f, "60" },
    { "early", "Early", 0.35f, "35" },
    { "lowcut", "Low Cut", 0.4569531f, "120" },
    { "highcut", "High Cut", 0.6381919f, "9000" },
    { "mod", "Mod", 0.3f, "30" },
    { "width", "Width", 1.0f, "100" },
    { "mix", "Mix", 0.3f, "30" },
};

// The host's parameters that belong to the plug-in itself: the first ten (the VST3
// wrapper may add its own bypass behind them).
constexpr int numPluginParameters = (int) std::size (parameterTable);

int indexOf (const juce::String& id)
{
    for (int i = 0; i < (int) std::size (parameterTable); ++i)
        if (id == parameterTable[i].id)
            return i;

    return -1;
}

// The ten defaults, with some values replaced by other texts.
std::vector<std::pair<juce::String, juce::String>> defaultsWith (
    const std::vector<std::pair<juce::String, juce::String>>& replacements = {})
{
    std::vector<std::pair<juce::String, juce::String>> values;

    for (const auto& row : parameterTable)
        values.emplace_back (row.id, row.defaultText);

    for (const auto& [id, text] : replacements)
        values[(size_t) indexOf (id)].second = text;

    return values;
}

std::vector<float> normalisedValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (int i = 0; i < numPluginParameters; ++i)
        values.push_back (instance.getParameters()[i]->getValue());

    return values;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

void loadState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block)
{
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

void loadComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState)
{
    loadState (instance, stateblocks::hostStateHolding (componentState));
}

void setToDefaults (juce::AudioPluginInstance& instance)
{
    for (int i = 0; i < numPluginParameters; ++i)
        instance.getParameters()[i]->setValue (parameterTable[i].normalisedDefault);
}
} // namespace

TEST_F (HostedPluginTest, ScanDescribesAStereoReverbEffectWithoutMidi)
{
    const auto& d = description();
    EXPECT_EQ (d.name, "T-ORVA");
    EXPECT_EQ (d.manufacturerName, "Quib");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_TRUE (d.category.contains ("Reverb")) << d.category;
    EXPECT_FALSE (d.isInstrument);

    auto& plugin = shared();
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), 20.0);
}

TEST_F (HostedPluginTest, HostSeesTheTenParametersInOrderAtTheirDefaults)
{
    const auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), numPluginParameters);

    for (int i = 0; i < numPluginParameters; ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameters[i]->getName (64), row.name);
        EXPECT_NEAR (parameters[i]->getDefaultValue(), row.normalisedDefault, 1e-5f);
        EXPECT_NEAR (parameters[i]->getValue(), row.normalisedDefault, 1e-5f);
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }

    // Anything behind the ten can only be the bypass that the VST3 wrapper supplies.
    for (int i = numPluginParameters; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i], plugin->getBypassParameter()) << parameters[i]->getName (64);
}

TEST_F (HostedPluginTest, TurnsStereoNoiseIntoFiniteReverberantOutput)
{
    auto& plugin = shared();
    setToDefaults (plugin);
    plugin.prepareToPlay (48000.0, 512);
    juce::Random random (7);
    const auto run = processNoise (plugin, 512, 20, random);

    // The reverb goes on after the input stops.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
    plugin.releaseResources();

    EXPECT_TRUE (run.allFinite);
    EXPECT_TRUE (run.differsFromInput);
    EXPECT_GT (run.peak, 0.05f);
    EXPECT_GT (silence.getMagnitude (0, 0, 512), 1e-3f);
    EXPECT_GT (silence.getMagnitude (1, 0, 512), 1e-3f);
}

// One bad sample from the plug-in before it in the chain, or one block that
// overflows, must not silence or blow up the bus for the rest of the session.
TEST_F (HostedPluginTest, NonFiniteOrOverflowingInputNeverPoisonsTheOutput)
{
    auto& plugin = shared();
    setToDefaults (plugin);
    juce::MidiBuffer midi;
    juce::Random random (31);

    const std::pair<const char*, std::function<void (juce::AudioBuffer<float>&)>> spoilers[] = {
        { "one NaN", [] (auto& b) { b.setSample (0, 100, std::numeric_limits<float>::quiet_NaN()); } },
        { "one +Inf", [] (auto& b) { b.setSample (1, 7, std::numeric_limits<float>::infinity()); } },
        { "one -Inf", [] (auto& b) { b.setSample (0, 0, -std::numeric_limits<float>::infinity()); } },
        { "a block of 3e38", [] (auto& b) { for (int ch = 0; ch < 2; ++ch) juce::FloatVectorOperations::fill (b.getWritePointer (ch), 3.0e38f, 512); } },
    };

    for (const auto& [what, spoil] : spoilers)
    {
        SCOPED_TRACE (what);
        plugin.prepareToPlay (48000.0, 512);
        processNoise (plugin, 512, 4, random);

        juce::AudioBuffer<float> bad (2, 512);
        bad.clear();
        spoil (bad);
        plugin.processBlock (bad, midi);

        // Noise again: every sample finite and the reverb still sounding.
        const auto after = processNoise (plugin, 512, 8, random);
        EXPECT_TRUE (after.allFinite);
        EXPECT_TRUE (after.differsFromInput);
        plugin.releaseResources();
    }
}

// What a plug-in validator plays: every common rate and block size, with the
// parameters at their defaults, all at the bottom and all at the top of their ranges.
TEST_F (HostedPluginTest, NoiseAtEveryRateAndBlockSizeGivesFiniteNormalOutput)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 64, 128, 256, 512, 1024 };
    const std::optional<float> settings[] = { std::nullopt, 0.0f, 1.0f };

    auto& plugin = shared();
    juce::Random random (1234);

    for (const auto& setting : settings)
    {
        for (int i = 0; i < numPluginParameters; ++i)
            plugin.getParameters()[i]->setValue (setting.value_or (parameterTable[i].normalisedDefault));

        for (const auto rate : rates)
        {
            for (const auto blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String ("parameters ") + (setting ? juce::String (*setting) : "default")
                              + ", " + juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
                plugin.prepareToPlay (rate, blockSize);
                const auto run = processNoise (plugin, blockSize, 10, random);
                plugin.releaseResources();

                EXPECT_TRUE (run.allFinite);
                EXPECT_FALSE (run.anySubnormal);
                EXPECT_GT (run.peak, 0.0f);
            }
        }
    }
}

TEST_F (HostedPluginTest, SavedStateHoldsTheParameterTreeAndReloadsByteForByte)
{
    for (const juce::int64 seed : { 0, 11, 12 })
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        const auto original = createInstance();
        ASSERT_NE (original, nullptr);
        juce::Random random (seed);

        if (seed != 0) // seed 0 keeps the defaults
            for (int i = 0; i < numPluginParameters; ++i)
                original->getParameters()[i]->setValue (random.nextFloat());

        const auto saved = stateOf (*original);

        // The plug-in's own block inside the host's: the framework's XML wrapper
        // around the tree "TORVA" with one PARAM per parameter.
        const auto component = stateblocks::componentStateOf (saved);
        ASSERT_GT (component.getSize(), 8u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (component.getData()), 0x21324356u);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("TORVA"));
        EXPECT_EQ (xml->getNumChildElements(), numPluginParameters);

        for (const auto& row : parameterTable)
            EXPECT_NE (xml->getChildByAttribute ("id", row.id), nullptr) << row.id;

        loadState (*original, saved);
        EXPECT_EQ (stateOf (*original), saved);

        const auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        loadState (*fresh, saved);
        EXPECT_EQ (stateOf (*fresh), saved);
    }
}

TEST_F (HostedPluginTest, RandomisedParametersComeBackInAFreshInstance)
{
    for (const juce::int64 seed : { 21, 22, 23 })
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        const auto original = createInstance();
        const auto fresh = createInstance();
        ASSERT_NE (original, nullptr);
        ASSERT_NE (fresh, nullptr);
        juce::Random random (seed);

        for (int i = 0; i < numPluginParameters; ++i)
            original->getParameters()[i]->setValue (random.nextFloat());

        loadState (*fresh, stateOf (*original));

        for (int i = 0; i < numPluginParameters; ++i)
        {
            SCOPED_TRACE (parameterTable[i].id);
            auto* was = original->getParameters()[i];
            auto* now = fresh->getParameters()[i];

            // A choice comes back as the choice, not as the exact position it was
            // set at; a continuous value travels in its own unit as a float.
            if (was->isDiscrete())
                EXPECT_EQ (now->getCurrentValueAsText(), was->getCurrentValueAsText());
            else
                EXPECT_NEAR (now->getValue(), was->getValue(), 1e-4f);
        }
    }
}

// State blocks from damaged or hostile project files, loaded into the shared
// instance while audio runs. Each one is loaded on top of a prior state far from
// the defaults, so that an ignored block and a default read from a block differ.
class HostedPluginStateTest : public HostedPluginTest
{
protected:
    enum class Expect
    {
        unchanged, // the block is ignored
        value,     // the parameter `id` reads `normalised`
        inRange    // only the general guarantees
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        Expect expect;
        const char* id = "";
        float normalised = 0.0f;
    };

    static float defaultOf (const char* id) { return parameterTable[indexOf (id)].normalisedDefault; }

    static juce::MemoryBlock defaultsBlockWith (const char* id, const char* valueText)
    {
        return wrapXmlText (stateblocks::parameterTreeText (defaultsWith ({ { id, valueText } })));
    }

    // Loading a case never crashes, leaves every parameter within its range and the
    // output finite and normal, and reads the values that the case expects.
    static void loadEachAndCheck (const std::vector<Case>& cases)
    {
        using namespace stateblocks;
        const auto prior = wrapXmlText (parameterTreeText ({ { "type", "4" }, { "predelay", "100" }, { "decay", "9" },
                                                             { "size", "20" }, { "early", "80" }, { "lowcut", "400" },
                                                             { "highcut", "3000" }, { "mod", "70" }, { "width", "40" },
                                                             { "mix", "55" } }));
        auto& plugin = shared();
        plugin.prepareToPlay (48000.0, 512);
        juce::Random random (99);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            loadComponentState (plugin, prior);
            const auto before = normalisedValues (plugin);
            ASSERT_GT (std::abs (before[(size_t) indexOf ("decay")] - defaultOf ("decay")), 0.1f);

            loadComponentState (plugin, c.block);
            const auto after = normalisedValues (plugin);

            bool allInRange = true;
            for (int i = 0; i < numPluginParameters; ++i)
            {
                const auto value = after[(size_t) i];
                allInRange = allInRange && value >= 0.0f && value <= 1.0f;
                EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameterTable[i].id << " reads " << value;
            }

            if (c.expect == Expect::unchanged)
                EXPECT_EQ (after, before);

            if (c.expect == Expect::value)
                EXPECT_NEAR (after[(size_t) indexOf (c.id)], c.normalised, 1e-5f) << c.id;

            if (! allInRange)
                continue; // already failed; audio could only add a crash to the report

            const auto run = processNoise (plugin, 512, 10, random);
            EXPECT_TRUE (run.allFinite);
            EXPECT_FALSE (run.anySubnormal);
        }

        plugin.releaseResources();
    }
};

TEST_F (HostedPluginStateTest, DamagedOrHostileBlocksNeverBreakThePlugIn)
{
    using namespace stateblocks;
    const auto defaultsText = parameterTreeText (defaultsWith());
    const auto defaultsBlock = wrapXmlText (defaultsText);
    const auto cut = [&] (size_t size) { return juce::MemoryBlock (defaultsBlock.getData(), size); };
    const auto randomBytes = [] (juce::int64 seed, size_t size)
    {
        juce::MemoryBlock block (size);
        juce::Random (seed).fillBitsRandomly (block.getData(), size);
        return block;
    };
    const auto randomBytesBehindHeader = [&]
    {
        const auto body = randomBytes (3, 300);
        return wrapBytes (std::string_view (static_cast<const char*> (body.getData()), body.getSize()));
    };
    const auto decayDefault = defaultOf ("decay");

    auto duplicated = defaultsWith();
    duplicated.emplace_back ("decay", "20");
    auto missingDecay = defaultsWith();
    missingDecay.erase (missingDecay.begin() + indexOf ("decay"));
    auto allNan = defaultsWith();
    for (auto& entry : allNan)
        entry.second = "nan";

    loadEachAndCheck ({
        { "no bytes", {}, Expect::unchanged },
        { "cut to 4 bytes", cut (4), Expect::unchanged },
        { "cut to the 8-byte header", cut (8), Expect::unchanged },
        { "cut to 9 bytes", cut (9), Expect::unchanged },
        { "cut in the middle of the text", cut (defaultsBlock.getSize() / 2), Expect::unchanged },
        { "without its final zero byte", cut (defaultsBlock.getSize() - 1), Expect::value, "decay", decayDefault },
        { "length field past the end", wrapXmlText (defaultsText, 1 << 30), Expect::value, "decay", decayDefault },
        { "length field 0", wrapXmlText (defaultsText, 0), Expect::unchanged },
        { "negative length field", wrapXmlText (defaultsText, -5), Expect::unchanged },
        { "random bytes, short", randomBytes (1, 12), Expect::unchanged },
        { "random bytes, long", randomBytes (2, 5000), Expect::unchanged },
        { "random bytes behind a valid header", randomBytesBehindHeader(), Expect::unchanged },
        { "text that is not XML", wrapXmlText ("TORVA decay=2"), Expect::unchanged },
        { "root of another name", wrapXmlText ("<OTHER><PARAM id=\"decay\" value=\"20\"/></OTHER>"), Expect::unchanged },
        { "decay nan", defaultsBlockWith ("decay", "nan"), Expect::value, "decay", decayDefault },
        { "decay NaN with a sign", defaultsBlockWith ("decay", "-NaN"), Expect::value, "decay", decayDefault },
        { "type nan", defaultsBlockWith ("type", "nan"), Expect::value, "type", defaultOf ("type") },
        { "mix nan", defaultsBlockWith ("mix", "nan"), Expect::value, "mix", defaultOf ("mix") },
        { "every value nan", wrapXmlText (parameterTreeText (allNan)), Expect::value, "predelay", defaultOf ("predelay") },
        { "decay inf", defaultsBlockWith ("decay", "inf"), Expect::value, "decay", 1.0f },
        { "decay -inf", defaultsBlockWith ("decay", "-inf"), Expect::value, "decay", 0.0f },
        { "decay 1e30", defaultsBlockWith ("decay", "1e30"), Expect::value, "decay", 1.0f },
        { "decay -1e30", defaultsBlockWith ("decay", "-1e30"), Expect::value, "decay", 0.0f },
        { "decay 1e-45", defaultsBlockWith ("decay", "1e-45"), Expect::value, "decay", 0.0f },
        { "decay as text", defaultsBlockWith ("decay", "long"), Expect::value, "decay", decayDefault },
        { "type far above its choices", defaultsBlockWith ("type", "1e30"), Expect::value, "type", 1.0f },
        { "decay child missing", wrapXmlText (parameterTreeText (missingDecay)), Expect::value, "decay", decayDefault },
        { "decay child without a value", wrapXmlText ("<TORVA><PARAM id=\"decay\"/></TORVA>"), Expect::value, "decay", decayDefault },
        { "decay child twice", wrapXmlText (parameterTreeText (duplicated)), Expect::inRange },
    });
}

// Blocks that the framework's parameter tree or XML parser would take in a harmful
// way: a value that is not a number in a child with an `id` but another tag (the
// tree binds children by `id` alone), and nesting deep enough to exhaust the stack
// of a recursive parser.
TEST_F (HostedPluginStateTest, BlocksThatTheFrameworkWouldTakeInHarmfullyAreRefused)
{
    using namespace stateblocks;
    juce::MemoryOutputStream deep;
    deep << "<TORVA>";
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    for (int i = 0; i < 100000; ++i)
        deep << "</a>";
    deep << "</TORVA>";

    loadEachAndCheck ({
        { "decay nan in a child that is not a PARAM", wrapXmlText ("<TORVA><VALUE id=\"decay\" value=\"nan\"/></TORVA>"),
          Expect::value, "decay", defaultOf ("decay") },
        { "predelay nan in a child that is not a PARAM", wrapXmlText ("<TORVA><VALUE id=\"predelay\" value=\"nan\"/></TORVA>"),
          Expect::value, "predelay", defaultOf ("predelay") },
        { "elements nested 100000 deep", wrapXmlText (deep.toString()), Expect::unchanged },
    });
}

// Reproducers of blocks from the field that froze, crashed or overran the
// framework's parser inside a host, each loaded on a small stack within a time limit,
// and blocks whose repeated attributes or children once saved other values than the
// ones that played.
TEST_F (HostedPluginStateTest, BlocksThatBrokeTheParserAreRefusedAndOddOnesSaveWhatPlays)
{
    using namespace stateblocks;
    const auto repeat = [] (const juce::String& s, int times)
    {
        juce::String out;
        for (int i = 0; i < times; ++i)
            out << s;
        return out;
    };
    const auto rawBlock = [] (const char* bytes) { return wrapBytes (bytes); };

    const std::pair<const char*, juce::MemoryBlock> refused[] = {
        { "\"<!-->\" opening a comment that hides a hang", rawBlock ("<TORVA><!--></TORVA>--><?\?>x") },
        { "\"<!-->\" then an unterminated character reference", rawBlock ("<TORVA><!--></TORVA>--><PARAM id=\"size\" value=\"5\"/>&#x3") },
        { "\"<!-->\" then 21000 elements deep", wrapXmlText ("<TORVA><!--></TORVA>-->" + repeat ("<a>", 21000)) },
        { "an entity that refers to itself", wrapXmlText ("<!DOCTYPE TORVA [<!ENTITY e \"&e;\">]><TORVA>&e;</TORVA>") },
        { "an entity that expands to a parameter",
          wrapXmlText ("<!DOCTYPE TORVA [<!ENTITY p '<PARAM id=\"mix\" value=\"99\"/>'>]><TORVA>&p;</TORVA>") },
        { "an attribute twice", wrapXmlText ("<TORVA><PARAM id=\"size\" value=\"5\" value=\"500\"/></TORVA>") },
        { "a processing instruction before text", wrapXmlText ("<TORVA><?\?>b") },
        { "\"/>\" hidden in attribute values", wrapXmlText ("<TORVA>" + repeat ("<a v=\"/>\">", 5000)) },
        { "\"/>\" hidden in text", wrapXmlText ("<TORVA>" + repeat ("/>", 5000) + repeat ("<a>", 5000)) },
        { "byte 0xFF", rawBlock ("<TORVA>\xff") },
        { "a run of 0xE5", rawBlock ("<TORVA>\xe5\xe5\xe5\xe5\xe5\xe5\xe5") },
    };

    auto& plugin = shared();
    const auto prior = wrapXmlText (parameterTreeText (defaultsWith ({ { "decay", "9" }, { "size", "20" } })));
    for (const auto& [what, block] : refused)
    {
        SCOPED_TRACE (what);
        loadComponentState (plugin, prior);
        const auto before = normalisedValues (plugin);
        ASSERT_TRUE (BoundedRun::finishes ([&plugin, &block = block] { loadComponentState (plugin, block); }))
            << "the plug-in did not return from the restore";
        EXPECT_EQ (normalisedValues (plugin), before);
    }

    const std::pair<const char*, juce::String> odd[] = {
        { "a huge exponent", parameterTreeText (defaultsWith ({ { "decay", "1e9999999999" } })) },
        { "a number the framework once misread", parameterTreeText (defaultsWith ({ { "decay", "0.0000000000000000001e20" } })) },
        { "a skewed value that once saved another", parameterTreeText (defaultsWith ({ { "lowcut", "522.6296" } })) },
        { "a parameter twice", "<TORVA><PARAM id=\"size\" value=\"5\"/><PARAM id=\"size\" value=\"50\"/></TORVA>" },
    };
    for (const auto& [what, text] : odd)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (BoundedRun::finishes ([&plugin, &text = text] { loadComponentState (plugin, wrapXmlText (text)); }));
        const auto playing = normalisedValues (plugin);

        const auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        loadState (*fresh, stateOf (plugin));
        const auto reloaded = normalisedValues (*fresh);
        for (int i = 0; i < numPluginParameters; ++i)
            EXPECT_NEAR (reloaded[(size_t) i], playing[(size_t) i], 1e-6f) << parameterTable[i].id;

        // Save, restore and save again give the same bytes.
        EXPECT_EQ (componentStateOf (stateOf (*fresh)), componentStateOf (stateOf (plugin)));
    }
}

// The settings file is read whenever an instance is made: a damaged one must not
// freeze or crash a host that scans or loads the plug-in.
TEST_F (HostedPluginTest, DamagedSettingsFilesNeverBreakANewInstance)
{
    const auto settingsFile = juce::File (juce::SystemStats::getEnvironmentVariable ("TORVA_DATA_DIR", {})).getChildFile ("settings.xml");
    ASSERT_TRUE (settingsFile.getParentDirectory().isDirectory()) << "the tests run with TORVA_DATA_DIR set";

    const std::pair<const char*, std::string> damaged[] = {
        { "a processing instruction before text", "<S><?\?>b" },
        { "\"/>\" hidden in attribute values", "<S>" + [] { std::string s; for (int i = 0; i < 5000; ++i) s += "<a v=\"/>\">"; return s; }() },
        { "byte 0xFF", "<S uiScale=\"1.5\">\xff</S>" },
        { "a huge exponent", "<S uiScale=\"1e9999999999\"/>" },
        { "\"<!-->\" opening a comment that hides a hang", "<S><!--></S>--><?\?>x" },
        { "a byte-order mark before more than the limit", "\xef\xbb\xbf<S>" + std::string (70000, ' ') + "</S>" },
    };

    for (const auto& [what, bytes] : damaged)
    {
        SCOPED_TRACE (what);
        settingsFile.replaceWithData (bytes.data(), bytes.size());
        std::unique_ptr<juce::AudioPluginInstance> instance;
        ASSERT_TRUE (BoundedRun::finishes ([&instance] { instance = createInstance(); })) << "the instance was never made";
        EXPECT_NE (instance, nullptr);
    }

    settingsFile.deleteFile();
}

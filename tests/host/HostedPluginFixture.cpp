/*
 * Loads the built VST3 bundle once per suite and hands tests a shared instance or fresh ones.
 * SetUpTestSuite scans the bundle and keeps a `Loaded` only when the scan finds exactly one
 * plug-in type; that object holds the format, the description and the shared instance. SetUp then
 * asserts that both exist, so no test body reaches `loaded` while it is null. createInstance reads
 * `loaded`, so it works only after `loaded` is set.
 */
#include "HostedPluginFixture.h"

#include <algorithm>
#include <cmath>

struct HostedPluginTest::Loaded
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

std::unique_ptr<HostedPluginTest::Loaded> HostedPluginTest::loaded;

void HostedPluginTest::SetUpTestSuite()
{
    auto candidate = std::make_unique<Loaded>();

    juce::OwnedArray<juce::PluginDescription> found;
    candidate->format.findAllTypesForFile (found, TORVA_VST3_BUNDLE);

    // With no type or several, `loaded` stays null and SetUp fails every test with the bundle's
    // path.
    if (found.size() != 1)
        return;

    candidate->description = *found[0];
    // This must come before createInstance, which reads the format and description through
    // `loaded`.
    loaded = std::move (candidate);
    loaded->instance = createInstance();
}

void HostedPluginTest::TearDownTestSuite()
{
    loaded.reset();
}

void HostedPluginTest::SetUp()
{
    ASSERT_TRUE (loaded != nullptr) << "no single plug-in found in " << TORVA_VST3_BUNDLE;
    ASSERT_TRUE (loaded->instance != nullptr) << "the plug-in did not open";
}

const juce::PluginDescription& HostedPluginTest::description()
{
    return loaded->description;
}

juce::AudioPluginInstance& HostedPluginTest::shared()
{
    return *loaded->instance;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::createInstance()
{
    juce::String error;
    // The rate and block size here are only for creation; tests call prepareToPlay with their own.
    auto instance = loaded->format.createInstanceFromDescription (loaded->description, 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

HostedPluginTest::NoiseRun HostedPluginTest::processNoise (juce::AudioPluginInstance& instance, int blockSize,
                                                           int numBlocks, juce::Random& random)
{
    NoiseRun run;
    const int numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::AudioBuffer<float> input (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Each sample is uniform in [-0.5, 0.5).
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, random.nextFloat() - 0.5f);

        // The noise is kept apart from the buffer that is processed in place, so the output can be
        // compared sample by sample with its input.
        buffer.makeCopyOf (input, true);
        instance.processBlock (buffer, midi);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (ch, i);
                // Each flag sticks for the whole run, so one bad sample in any block or channel
                // decides the result.
                run.allFinite = run.allFinite && std::isfinite (y);
                run.anySubnormal = run.anySubnormal || std::fpclassify (y) == FP_SUBNORMAL;
                run.differsFromInput = run.differsFromInput || y != input.getSample (ch, i);
                run.peak = std::max (run.peak, std::abs (y));
            }
        }
    }

    return run;
}

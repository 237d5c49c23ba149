#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Opens the built VST3 bundle the way a host does: scans it once per test suite
// for its description, keeps one shared instance, and makes fresh instances on
// demand (cheap once the module is loaded).
class HostedPluginTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;

    // What a host learnt from scanning the bundle.
    static const juce::PluginDescription& description();

    // The instance shared by the tests of the suite; any test may change it.
    static juce::AudioPluginInstance& shared();

    // A new instance at its defaults.
    static std::unique_ptr<juce::AudioPluginInstance> createInstance();

    struct NoiseRun
    {
        bool allFinite = true;
        bool anySubnormal = false;
        bool differsFromInput = false;
        float peak = 0.0f;
    };

    // Runs blocks of noise from `random` through a prepared instance, in place as a
    // host does, and reports what the output held.
    static NoiseRun processNoise (juce::AudioPluginInstance& instance, int blockSize, int numBlocks,
                                  juce::Random& random);

private:
    struct Loaded;
    static std::unique_ptr<Loaded> loaded;
};

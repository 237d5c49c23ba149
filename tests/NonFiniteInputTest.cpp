// Infinite and not-a-number input samples count as silence, and input large enough to
// overflow the engine never makes a non-finite output: the engine clears itself and
// the reverb sounds again. Subnormal input is flushed to zero, whatever the host's
// floating-point mode, so the engine never runs its slow path on a decaying tail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "processor/VerbProcessor.h"
#include "support/ProcessorFixtures.h"
#include "support/RealtimeGuard.h"
#include "support/VerbProcessorProbe.h"

namespace
{
constexpr int blockSize = 512;
constexpr int spoiledBlock = 2;
constexpr int numBlocks = 9;
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float huge = 3.0e38f;

// How a fault enters the spoiled block: one sample of the last channel, every sample,
// or every sample with the sign alternating from one sample to the next.
enum class Spread { oneSample, wholeBlock, alternating };

struct Fault
{
    const char* name;
    float value;
    Spread spread;
    bool overflows; // finite but large enough to overflow the engine
};

const Fault faults[] = {
    { "NaN sample", std::numeric_limits<float>::quiet_NaN(), Spread::oneSample, false },
    { "+Inf sample", infinity, Spread::oneSample, false },
    { "-Inf sample", -infinity, Spread::oneSample, false },
    { "NaN block", std::numeric_limits<float>::quiet_NaN(), Spread::wholeBlock, false },
    { "3e38 block", huge, Spread::wholeBlock, true },
    { "+-3e38 block", huge, Spread::alternating, true },
};

void spoil (juce::AudioBuffer<float>& buffer, const Fault& fault, float value)
{
    if (fault.spread == Spread::oneSample)
    {
        buffer.setSample (buffer.getNumChannels() - 1, 100, value);
        return;
    }
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, fault.spread == Spread::alternating && (i & 1) != 0 ? -value : value);
}

struct Run
{
    std::vector<juce::AudioBuffer<float>> outputs;
    std::vector<float> ring;                      // the whole analysis ring after the last block
    std::vector<bool> ringFiniteAfterBlock;
    float spoiledInputPeaks[2] {};
};

// Noise blocks through a new processor; the spoiled block carries `value` as the fault says.
Run run (int type, float mix, int channels, const Fault& fault, float value)
{
    VerbProcessor processor;
    fixtures::setParameter (processor, "type", (float) type);
    fixtures::setParameter (processor, "mix", mix);
    processor.prepareToPlay (48000.0, blockSize);

    Run result;
    for (int block = 0; block < numBlocks; ++block)
    {
        auto buffer = fixtures::makeNoise (channels, blockSize, block);
        if (block == spoiledBlock)
            spoil (buffer, fault, value);
        fixtures::process (processor, buffer);
        result.outputs.push_back (buffer);

        if (block == spoiledBlock)
            for (size_t c = 0; c < 2; ++c)
                result.spoiledInputPeaks[c] = processor.inputPeak[c].load();

        bool finite = true;
        for (const auto& entry : processor.analysisRing)
            finite = finite && std::isfinite (entry.load());
        result.ringFiniteAfterBlock.push_back (finite);
    }

    for (const auto& entry : processor.analysisRing)
        result.ring.push_back (entry.load());
    return result;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// The index of the first non-finite sample, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return i;
    return -1;
}
} // namespace

TEST (NonFiniteInput, CountsAsSilenceOrCostsOnlyTheOverflowingBlock)
{
    for (int type = 0; type < 6; ++type)
        for (float mix : { 0.0f, 30.0f, 100.0f })
            for (int channels : { 1, 2 })
                for (const auto& fault : faults)
                {
                    SCOPED_TRACE (juce::String (fault.name) + ", type " + juce::String (type) + ", mix "
                                  + juce::String (mix) + ", " + juce::String (channels) + " ch");
                    const auto bad = run (type, mix, channels, fault, fault.value);

                    for (int block = 0; block < numBlocks; ++block)
                    {
                        EXPECT_EQ (firstNonFinite (bad.outputs[(size_t) block]), -1) << "block " << block;
                        EXPECT_TRUE (bad.ringFiniteAfterBlock[(size_t) block]) << "block " << block;
                    }

                    if (! fault.overflows)
                    {
                        const auto silent = run (type, mix, channels, fault, 0.0f);
                        for (int block = 0; block < numBlocks; ++block)
                            EXPECT_TRUE (bitIdentical (bad.outputs[(size_t) block], silent.outputs[(size_t) block])) << "block " << block;
                        EXPECT_EQ (std::memcmp (bad.ring.data(), silent.ring.data(), sizeof (float) * bad.ring.size()), 0);
                        EXPECT_EQ (std::memcmp (bad.spoiledInputPeaks, silent.spoiledInputPeaks, sizeof (bad.spoiledInputPeaks)), 0);
                        continue;
                    }

                    // The reverb is back: the wet signal of the last block is audible and
                    // of the size that ordinary noise gives.
                    float wetPeak = 0.0f;
                    for (int i = (numBlocks - 1) * blockSize; i < numBlocks * blockSize; ++i)
                        wetPeak = std::max (wetPeak, std::abs (bad.ring[(size_t) i]));
                    EXPECT_GT (wetPeak, 0.01f);
                    EXPECT_LT (wetPeak, 4.0f);
                }
}

// The clearing happens on the audio thread, in place, without the allocator or a lock.
TEST (NonFiniteInput, OverflowLeavesTheEngineSilentAsPrepared)
{
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE ("type " + juce::String (type));
        VerbProcessor processor;
        fixtures::setParameter (processor, "type", (float) type);
        fixtures::setParameter (processor, "predelay", 0.0f);
        processor.prepareToPlay (48000.0, 4096);

        juce::AudioBuffer<float> buffer (2, 4096);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), huge, 4096);
        {
            RealtimeGuard guard;
            fixtures::process (processor, buffer);
            EXPECT_EQ (guard.allocations() + guard.frees() + guard.locks(), 0);
        }
        EXPECT_EQ (firstNonFinite (buffer), -1);

        VerbProcessorProbe probe { processor };
        auto silent = [] (const DelayLine& line)
        {
            return std::all_of (line.buffer.begin(), line.buffer.end(), [] (float x) { return x == 0.0f; });
        };
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (silent (probe.predelayLine (c))) << c;
            EXPECT_TRUE (silent (probe.earlyLine (c))) << c;
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE (silent (probe.diffuser (c, k).line)) << c << " " << k;
        }
        for (int j = 0; j < 8; ++j)
        {
            EXPECT_TRUE (silent (probe.fdnLine (j))) << j;
            EXPECT_EQ (probe.dampState (j), 0.0f) << j;
        }
        EXPECT_EQ (probe.gateEnvelope(), 0.0f);
        EXPECT_EQ (probe.gateGain(), 1.0f);
        EXPECT_EQ (probe.gateHold(), 0);
    }
}

TEST (NonFiniteInput, OverflowInTheOutputFiltersAloneIsCaught)
{
    // A short burst at the largest float, through a pre-delay of a whole number of
    // samples so it keeps its size: the lines and diffusers hold it, but the loudest
    // early reflections overflow the output filters.
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (juce::String (channels) + " ch");
        VerbProcessor processor;
        fixtures::setParameter (processor, "type", 5.0f);
        fixtures::setParameter (processor, "early", 100.0f);
        fixtures::setParameter (processor, "predelay", 1.0f);
        processor.prepareToPlay (48000.0, blockSize);

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = fixtures::makeNoise (channels, blockSize, block);
            if (block == 1)
                for (int ch = 0; ch < channels; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch, 10), std::numeric_limits<float>::max(), 8);
            fixtures::process (processor, buffer);
            EXPECT_EQ (firstNonFinite (buffer), -1) << "block " << block;
            for (const auto& entry : processor.analysisRing)
                ASSERT_TRUE (std::isfinite (entry.load())) << "block " << block;
        }

        const int newest = processor.analysisWriteIndex.load() - 1;
        EXPECT_GT (std::abs (processor.analysisRing[(size_t) newest].load()), 0.0f);
        EXPECT_LT (std::abs (processor.analysisRing[(size_t) newest].load()), 4.0f);
    }
}

// A host may call the audio callback with subnormal numbers kept (flush-to-zero off).
// The callback turns flushing on for itself and gives the host's mode back after:
// all-dry, a subnormal input sample leaves it as zero, where arithmetic that kept
// subnormals would pass it on unchanged.
TEST (NonFiniteInput, SubnormalInputIsFlushedWhenTheHostKeepsSubnormals)
{
    const bool hostFlushed = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    const float subnormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
    VerbProcessor processor;
    fixtures::setParameter (processor, "mix", 0.0f);
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch == 0 ? subnormal : -subnormal, 64);
    fixtures::process (processor, buffer);

    const bool stillKept = ! juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostFlushed);

    EXPECT_TRUE (stillKept) << "the callback left subnormals flushed for the host";
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;
}

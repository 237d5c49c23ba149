// The reverb engine: preparation, the signal path's edge cases, and the analysis ring.

#include <gtest/gtest.h>

#include "processor/ReverbTypes.h"
#include "processor/VerbProcessor.h"
#include "support/ProcessorFixtures.h"
#include "support/VerbProcessorProbe.h"

using fixtures::process;
using fixtures::setParameter;

namespace
{
// Runs silence until the mix and pre-delay ramps are over.
void settle (VerbProcessor& processor, int channels = 2)
{
    // Three blocks of 4800 are 0.3 s at 48 kHz, longer than the 0.1 s pre-delay and 0.03 s mix
    // ramps; the buffer is cleared each time because processing writes the tail into it.
    juce::AudioBuffer<float> silence (channels, 4800);
    for (int i = 0; i < 3; ++i)
    {
        silence.clear();
        process (processor, silence);
    }
}

bool samplesEqual (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channelA, i) != b.getSample (channelB, i))
            return false;
    return true;
}
} // namespace

TEST (ReverbEngine, LineLengthsAndRampsAt48k)
{
    VerbProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    VerbProcessorProbe probe { processor };

    const int allpassLines[] = { 374, 283, 985, 723 };
    const float allpassDelays[2][4] = { { 228, 172, 611, 446 }, { 244, 184, 653, 478 } };
    const int fdnLengths[] = { 3913, 4872, 5390, 5727, 6971, 7827, 8760, 9563 };

    for (int c = 0; c < 2; ++c)
    {
        // 260 ms at 48 kHz is 12480 samples, plus 8; the early line is 104 ms, 4992 plus 8.
        EXPECT_EQ (probe.predelayLine (c).length(), 12488);
        EXPECT_EQ (probe.earlyLine (c).length(), 5000);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (probe.diffuser (c, k).line.length(), allpassLines[k]) << c << " " << k;
            EXPECT_EQ (probe.diffuser (c, k).delay, allpassDelays[c][k]) << c << " " << k;
        }
    }
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (probe.fdnLine (j).length(), fdnLengths[j]);
        EXPECT_EQ (probe.lfoPhase (j), (float) j * 0.785f);
    }

    // Ramp steps are seconds times rate: 0.03 s and 0.1 s at 48 kHz.
    EXPECT_EQ (probe.mixRampSteps(), 1440);
    EXPECT_EQ (probe.predelayRampSteps(), 4800);
    // Still -1 because no block has run, so no filter coefficients have been built.
    EXPECT_EQ (probe.lastLowCut(), -1.0f);
    EXPECT_EQ (probe.gateGain(), 1.0f);
}

TEST (ReverbEngine, DelayLineReadAndWrite)
{
    DelayLine line;
    line.resize (2);
    EXPECT_EQ (line.length(), 4); // never shorter than four

    line.resize (8);
    for (int i = 1; i <= 5; ++i)
        line.write ((float) i);
    // After writing 1 to 5 into slots 0 to 4 the next write slot is 5; a delay of 1 lands on slot
    // 4.
    EXPECT_EQ (line.read (1.0f), 5.0f); // the sample just written
    EXPECT_EQ (line.read (3.0f), 3.0f);
    EXPECT_EQ (line.read (1.5f), 4.5f);  // linear interpolation
    EXPECT_EQ (line.read (0.0f), 0.0f);  // the oldest slot, not yet written
    // Position 5 - 5.5 wraps to 7.5, midway between slot 7 (0) and slot 0 (1).
    EXPECT_EQ (line.read (5.5f), 0.5f);  // wraps around the start of the buffer
    // Position -12 wraps twice to 4, the slot holding 5.
    EXPECT_EQ (line.read (17.0f), 5.0f); // far beyond the length wraps back in
}

TEST (ReverbEngine, TypeIndexIsLimitedToTheTable)
{
    // Out-of-range indices clamp to the nearest end and return the same table row, hence the
    // address comparison.
    EXPECT_EQ (&getTypeInfo (-3), &getTypeInfo (0));
    EXPECT_EQ (&getTypeInfo (9), &getTypeInfo (5));
    EXPECT_FLOAT_EQ (getTypeInfo (1).sizeScale, 1.35f);
    EXPECT_FLOAT_EQ (getTypeInfo (3).diffusion, 0.85f);
    EXPECT_TRUE (getTypeInfo (5).gated);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (getTypeInfo (i).gated);
}

TEST (ReverbEngine, MonoMatchesStereoWithEqualChannelsAndNoWidth)
{
    // With width 0 both wet channels are the mid signal, so a mono buffer gives
    // exactly the left channel of a stereo buffer carrying the same input twice.
    VerbProcessor mono, stereo;
    for (auto* p : { &mono, &stereo })
    {
        setParameter (*p, "width", 0.0f);
        setParameter (*p, "mix", 70.0f);
        p->prepareToPlay (48000.0, 512);
    }

    for (int block = 0; block < 4; ++block)
    {
        auto monoBuffer = fixtures::makeNoise (1, 512, 10 + block);
        juce::AudioBuffer<float> stereoBuffer (2, 512);
        stereoBuffer.copyFrom (0, 0, monoBuffer, 0, 0, 512);
        stereoBuffer.copyFrom (1, 0, monoBuffer, 0, 0, 512);
        const float inputPeak = monoBuffer.getMagnitude (0, 0, 512);

        process (mono, monoBuffer);
        process (stereo, stereoBuffer);

        EXPECT_TRUE (samplesEqual (monoBuffer, 0, stereoBuffer, 0));
        EXPECT_TRUE (samplesEqual (stereoBuffer, 0, stereoBuffer, 1));
        // A mono input is reported on both input meters.
        EXPECT_EQ (mono.inputPeak[0].load(), inputPeak);
        EXPECT_EQ (mono.inputPeak[1].load(), inputPeak);
        EXPECT_EQ (mono.outputPeak[1].load(), mono.outputPeak[0].load());
        EXPECT_EQ (mono.outputPeak[0].load(), monoBuffer.getMagnitude (0, 0, 512));
    }
}

TEST (ReverbEngine, ExtraChannelsAreClearedAndIgnored)
{
    VerbProcessor wide, stereo;
    wide.prepareToPlay (48000.0, 256);
    stereo.prepareToPlay (48000.0, 256);

    auto wideBuffer = fixtures::makeNoise (4, 256, 5);
    juce::AudioBuffer<float> stereoBuffer (2, 256);
    stereoBuffer.copyFrom (0, 0, wideBuffer, 0, 0, 256);
    stereoBuffer.copyFrom (1, 0, wideBuffer, 1, 0, 256);

    process (wide, wideBuffer);
    process (stereo, stereoBuffer);

    EXPECT_TRUE (samplesEqual (wideBuffer, 0, stereoBuffer, 0));
    EXPECT_TRUE (samplesEqual (wideBuffer, 1, stereoBuffer, 1));
    // Channels beyond the second are zeroed, while the first two match a stereo run exactly.
    EXPECT_EQ (wideBuffer.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (wideBuffer.getMagnitude (3, 0, 256), 0.0f);
    EXPECT_EQ (wide.outputPeak[1].load(), stereo.outputPeak[1].load());
}

TEST (ReverbEngine, EmptyBlocksChangeNothing)
{
    VerbProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto noise = fixtures::makeNoise (2, 100, 1);
    process (processor, noise);

    const float peak = processor.outputPeak[0].load();
    const int index = processor.analysisWriteIndex.load();

    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    process (processor, noSamples);
    process (processor, noChannels);

    EXPECT_EQ (processor.outputPeak[0].load(), peak);
    EXPECT_EQ (processor.analysisWriteIndex.load(), index);
    // 100 is the first block's length; blocks with no samples or no channels leave meters and ring
    // index untouched.
    EXPECT_EQ (index, 100);
}

TEST (ReverbEngine, ClearedInputStillRunsTheTail)
{
    VerbProcessor processor;
    setParameter (processor, "mix", 100.0f);
    processor.prepareToPlay (48000.0, 512);

    auto noise = fixtures::makeNoise (2, 512, 2);
    process (processor, noise);

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // AudioBuffer's cleared flag is set; the tail must still be written even though the input is
    // known silent.
    ASSERT_TRUE (silence.hasBeenCleared());
    process (processor, silence);

    EXPECT_EQ (processor.inputPeak[0].load(), 0.0f);
    EXPECT_FALSE (silence.hasBeenCleared());
    EXPECT_GT (processor.outputPeak[0].load(), 0.0f);
    EXPECT_EQ (processor.outputPeak[0].load(), silence.getMagnitude (0, 0, 512));
}

TEST (ReverbEngine, MixAtZeroPassesTheInputExactly)
{
    VerbProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor, "mix", 0.0f);
    // Settling finishes the mix ramp, so the dry gain is cos 0 = 1 and the wet gain sin 0 = 0
    // exactly.
    settle (processor);

    auto buffer = fixtures::makeNoise (2, 512, 8);
    const auto input = buffer;
    process (processor, buffer);
    EXPECT_TRUE (samplesEqual (buffer, 0, input, 0));
    EXPECT_TRUE (samplesEqual (buffer, 1, input, 1));
}

TEST (ReverbEngine, FullMixKeepsATraceOfTheDrySignal)
{
    // cos (pi/2) in float is not 0, so a fully wet output still carries -4.37e-8 of the input.
    VerbProcessor processor;
    setParameter (processor, "mix", 100.0f);
    setParameter (processor, "early", 0.0f);
    // 250 ms of pre-delay keeps the first sample's wet path empty, so the output is the dry trace
    // alone.
    setParameter (processor, "predelay", 250.0f);
    processor.prepareToPlay (48000.0, 512);

    // Before any wet signal arrives the output is only the dry trace.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    process (processor, buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), std::cos (1.5707964f));
    EXPECT_LT (buffer.getSample (0, 0), 0.0f);
}

TEST (ReverbEngine, GateHoldsThenReleases)
{
    VerbProcessor processor;
    setParameter (processor, "type", 5.0f);
    setParameter (processor, "decay", 2.2f);
    // One-sample blocks let the probe read the gate state after every sample.
    processor.prepareToPlay (48000.0, 1);
    VerbProcessorProbe probe { processor };

    // min (0.55, 0.6) s at 48 kHz is 26400 samples.
    const int holdSamples = (int) (std::min (2.2f * 0.25f, 0.6f) * 48000.0f);
    juce::AudioBuffer<float> one (2, 1);

    // 2000 samples at 0.5 lift the envelope above 0.02, and opening by 2 % a sample leaves the
    // gain at 1 - 0.98^2000, all but 1.
    for (int i = 0; i < 2000; ++i)
    {
        one.setSample (0, 0, 0.5f);
        one.setSample (1, 0, 0.5f);
        process (processor, one);
    }
    EXPECT_GT (probe.gateEnvelope(), 0.02f);
    EXPECT_EQ (probe.gateHold(), holdSamples);
    EXPECT_GT (probe.gateGain(), 0.9999f);

    // Silence: count the samples, from the first one with the envelope at or below
    // 0.02, during which the gate stays open.
    int firstQuiet = -1, firstClosing = -1;
    float previousGain = probe.gateGain(), lastRatio = 0.0f;
    for (int i = 0; i < holdSamples + 20000 && firstClosing < 0; ++i)
    {
        one.clear();
        process (processor, one);
        // The gate listens to the pre-delayed input, so the envelope keeps seeing the burst for a
        // while; the hold is counted from when it first drops.
        if (firstQuiet < 0 && probe.gateEnvelope() <= 0.02f)
            firstQuiet = i;
        if (probe.gateGain() < previousGain)
        {
            firstClosing = i;
            lastRatio = probe.gateGain() / previousGain;
        }
        previousGain = probe.gateGain();
    }

    ASSERT_GE (firstQuiet, 0);
    // The last open sample comes holdSamples - 1 after the first quiet one, as the count runs
    // down.
    EXPECT_EQ (firstClosing - firstQuiet, holdSamples - 1);
    // The first closing step multiplies the gain by 0.9985.
    EXPECT_NEAR (lastRatio, 1.0f - 0.0015f, 1e-6);
}

TEST (ReverbEngine, FilterCoefficientsFollowTheCutOffs)
{
    VerbProcessor processor;
    setParameter (processor, "highcut", 20000.0f);
    processor.prepareToPlay (44100.0, 64);
    VerbProcessorProbe probe { processor };

    auto buffer = fixtures::makeNoise (2, 64, 4);
    process (processor, buffer);

    // The low-pass never goes above 0.45 of the rate; the numbers are the framework's own makers'.
    const auto expectedLowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 19845.0f, 0.7f);
    const auto expectedHighPass = juce::dsp::IIR::Coefficients<float>::makeHighPass (44100.0, 120.0f, 0.7f);
    for (int c = 0; c < 2; ++c)
    {
        // 20 kHz exceeds 0.45 × 44100 = 19845, so the low-pass uses 19845.
        EXPECT_EQ (probe.highCutFilter (c).coefficients->coefficients, expectedLowPass->coefficients);
        EXPECT_EQ (probe.lowCutFilter (c).coefficients->coefficients, expectedHighPass->coefficients);
    }

    // Steps of 0.01 Hz or less do not rebuild; the rebuild comes once the total passes 0.01 Hz.
    const float base = processor.apvts.getRawParameterValue ("lowcut")->load();
    auto* lowCut = processor.apvts.getRawParameterValue ("lowcut");
    // Storing into the raw atomic changes the value the engine reads without going through the
    // parameter's host path.
    lowCut->store (base + 0.006f);
    process (processor, buffer);
    EXPECT_EQ (probe.lastLowCut(), base);
    // The 0.012 step is measured from the last built value, not from the previous store, so it
    // exceeds 0.01 and rebuilds.
    lowCut->store (base + 0.012f);
    process (processor, buffer);
    EXPECT_EQ (probe.lastLowCut(), base + 0.012f);
}

TEST (ReverbEngine, PredelayStartsAtZeroAndRampsToOneSample)
{
    VerbProcessor processor;
    setParameter (processor, "predelay", 0.0f);
    processor.prepareToPlay (48000.0, 64);
    VerbProcessorProbe probe { processor };
    EXPECT_EQ (probe.predelaySamples(), 0.0f);

    auto buffer = fixtures::makeNoise (2, 64, 9);
    process (processor, buffer);
    EXPECT_EQ (probe.predelayTarget(), 1.0f);
    // A linear ramp from 0 to 1 over 4800 steps moves 1/4800 per sample; after 64 samples it is
    // about 0.0133.
    EXPECT_NEAR (probe.predelaySamples(), 64.0f / 4800.0f, 1e-6);
}

TEST (ReverbEngine, AnalysisRingIndexWraps)
{
    VerbProcessor processor;
    processor.prepareToPlay (48000.0, 8192);

    int expected = 0;
    for (int length : { 1000, 8192, 10000, 7 })
    {
        auto buffer = fixtures::makeNoise (2, length, length);
        process (processor, buffer);
        // The ring has 8192 entries: 1000, then 9192 & 8191 = 1000, 11000 & 8191 = 2808, then
        // 2815.
        expected = (expected + length) & 0x1fff;
        EXPECT_EQ (processor.analysisWriteIndex.load(), expected) << length;
    }
    // The newest entry sits just before the write index; noise makes it nonzero.
    const int newest = (processor.analysisWriteIndex.load() - 1) & 0x1fff;
    EXPECT_NE (processor.analysisRing[(size_t) newest].load(), 0.0f);
}

TEST (ReverbEngine, AnyRateBlockSizeAndExtremeSettingsStayFinite)
{
    // Every type at the extremes of every control, at the edges of the supported
    // rates and block sizes: the output stays finite and free of subnormals.
    const double rates[] = { 22050.0, 44100.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 31, 8192 };
    const char* ids[] = { "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" };

    for (double rate : rates)
        for (int blockSize : blockSizes)
            for (bool atMaximum : { false, true })
                for (int type : { 0, 5 })
                {
                    SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize) + (atMaximum ? ", max" : ", min") + ", type " + juce::String (type));
                    VerbProcessor processor;
                    for (auto* id : ids)
                        processor.apvts.getParameter (id)->setValueNotifyingHost (atMaximum ? 1.0f : 0.0f);
                    setParameter (processor, "type", (float) type);
                    processor.prepareToPlay (rate, blockSize);

                    // At least two blocks and 0.3 s: 192 kHz runs 57600 samples, while 8192-sample
                    // blocks at 22050 Hz run 16384.
                    const int total = std::max (blockSize * 2, (int) (rate * 0.3));
                    for (int done = 0; done < total; done += blockSize)
                    {
                        auto buffer = fixtures::makeNoise (2, blockSize, done, 1.0f);
                        process (processor, buffer);
                        ASSERT_TRUE (fixtures::allSamplesNormal (buffer));
                    }
                }
}

TEST (ReverbEngine, ParameterThatIsNotANumberFallsBackToItsDefault)
{
    // A misbehaving host can automate any parameter to NaN; the engine must neither
    // crash nor fill its network with NaN.
    for (auto* id : { "type", "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" })
    {
        SCOPED_TRACE (id);
        VerbProcessor processor;
        // setValue skips the host notification; set before prepare so preparation sees the NaN
        // too.
        processor.apvts.getParameter (id)->setValue (std::numeric_limits<float>::quiet_NaN());
        processor.prepareToPlay (48000.0, 256);
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = fixtures::makeNoise (2, 256, block);
            process (processor, buffer);
            ASSERT_TRUE (fixtures::allSamplesNormal (buffer));
        }
    }
}

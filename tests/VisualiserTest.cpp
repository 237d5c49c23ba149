/*
 * Tests the spectrum analyser and the animation state by writing samples straight into the
 * processor's analysis ring and checking the levels, band frames and pixels that come out.
 * fillRing writes the whole ring and then publishes the write index, so each analyser update reads
 * the newest samples just before that index. The analyser keeps a history of frames, and frame 0
 * is the newest. AnimationFixture gives the animation state its analyser and advances it one fixed
 * tick at a time; its meters, glow and embers are checked against worked numbers, and the embers
 * are also checked for exact replay from a fresh state. Two tests write their pictures to files
 * for inspection.
 */
#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include <cmath>

#include "editor/VisualiserState.h"
#include "processor/VerbProcessor.h"

namespace
{
    // fillRing masks indices with ringSize − 1, which wraps correctly only if the size is a power
    // of two.
    constexpr int ringSize = VerbProcessor::analysisRingSize;

    // Fills the whole ring with generator(n), n counting up to the sample just
    // before the write index, and publishes the index.
    template <typename Generator>
    void fillRing (VerbProcessor& processor, int writeIndex, Generator generator)
    {
        // n = 0 lands on the write index itself, the oldest slot, and n = ringSize − 1 lands just
        // before it, the newest; with write index 4000 the last sample written is slot 3999.
        for (int n = 0; n < ringSize; ++n)
            processor.analysisRing[(size_t) ((writeIndex + n) & (ringSize - 1))].store (generator (n));
        // The index is stored after all samples so that a reader taking it sees a complete ring.
        processor.analysisWriteIndex.store (writeIndex);
    }

    float sineAtBin (int n, int bin, float amplitude)
    {
        // The period is 2048 samples, so bin counts whole cycles per 2048 samples; for example,
        // bin 4 puts exactly four cycles into each 2048-sample window.
        return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * n / 2048.0);
    }

    int loudestBand (const float* frame)
    {
        // std::max_element returns the first of equal maxima, so ties resolve to the lower band.
        return (int) (std::max_element (frame, frame + SpectrumAnalyser::numBands) - frame);
    }

    void setParameter (VerbProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // The parameter takes a normalised value, so the plain value (Hz, percent, seconds) is
        // converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// Each row gives a band's first bin and its last bin (end − 1); low bands repeat bins, as band 0
// and band 5 both start at bin 1.
TEST (SpectrumAnalyser, BandsMapToTheirBinsAt48kHz)
{
    struct Row { int band, lo, last; };
    const Row rows[] { { 0, 1, 1 }, { 5, 1, 2 }, { 20, 7, 7 }, { 40, 41, 45 }, { 60, 239, 261 }, { 71, 625, 682 } };
    for (const auto& row : rows)
    {
        const auto bins = SpectrumAnalyser::getBandBins (row.band);
        EXPECT_EQ (bins.lo, row.lo) << "band " << row.band;
        EXPECT_EQ (bins.end - 1, row.last) << "band " << row.band;
    }

    // The lowest 22 bands share bins 1..8, and every band covers at least one bin.
    EXPECT_LE (SpectrumAnalyser::getBandBins (21).end - 1, 8);
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
    {
        const auto bins = SpectrumAnalyser::getBandBins (band);
        EXPECT_GE (bins.lo, 1);
        EXPECT_GT (bins.end, bins.lo);
        EXPECT_LE (bins.end, 1024);
    }
}

// The level is linear in dB between the ends: −33 is halfway, (−33 + 54) / 42 = 0.5; −6 clamps to
// 1 and −80 to 0.
TEST (SpectrumAnalyser, LevelMapsRmsFromMinus54ToMinus12dBFS)
{
    // DC has an exact RMS; the 2048 samples before the write index are measured,
    // the loud rest of the ring (written 2048 .. 8191 samples earlier) is not.
    struct Case { float rmsDb; float level; };
    const Case cases[] { { -12.0f, 1.0f }, { -6.0f, 1.0f }, { -33.0f, 0.5f }, { -54.0f, 0.0f }, { -80.0f, 0.0f } };
    for (const auto& c : cases)
    {
        VerbProcessor processor;
        SpectrumAnalyser analyser (processor);
        const float value = juce::Decibels::decibelsToGain (c.rmsDb);
        // Only n ≥ ringSize − 2048, the newest 2048 samples, carry the measured value; the 0.9
        // filling elsewhere would change the result if the analyser read it.
        fillRing (processor, 4000, [value] (int n) { return n >= ringSize - 2048 ? value : 0.9f; });
        EXPECT_NEAR (analyser.update(), c.level, 1.0e-4f) << c.rmsDb << " dBFS";
    }

    // A freshly made processor's ring reads as silence: level 0 and an all-zero newest frame.
    VerbProcessor silent;
    SpectrumAnalyser analyser (silent);
    EXPECT_EQ (analyser.update(), 0.0f);
    for (int band = 0; band < SpectrumAnalyser::numBands; ++band)
        EXPECT_EQ (analyser.getFrame (0)[band], 0.0f);
}

TEST (SpectrumAnalyser, FullScaleSineFillsItsBandsAfterShaping)
{
    // A full-scale sine at bin 4 gives magnitude 1024 there and 512 (0 dB after the
    // x4/2048 scaling) one bin either side, so every band touching bins 3..5 is 1;
    // a band whose neighbours are such bands too keeps only the tilt.
    VerbProcessor processor;
    SpectrumAnalyser analyser (processor);
    fillRing (processor, 123, [] (int n) { return sineAtBin (n, 4, 1.0f); });
    analyser.update();

    auto touchesPeak = [] (int band) {
        const auto bins = SpectrumAnalyser::getBandBins (band);
        return bins.lo <= 5 && bins.end - 1 >= 3;
    };
    int checked = 0;
    // Bands 0 and 71 are skipped because they lack a neighbour on one side.
    for (int band = 1; band < SpectrumAnalyser::numBands - 1; ++band)
    {
        if (touchesPeak (band - 1) && touchesPeak (band) && touchesPeak (band + 1))
        {
            // The tilt lowers each band linearly by 0.3 over 72 bands; for example, band 10 should
            // read 1 − 3 / 72 ≈ 0.958.
            EXPECT_NEAR (analyser.getFrame (0)[band], 1.0f - (float) band * 0.3f / 72.0f, 1.0e-3f) << "band " << band;
            ++checked;
        }
    }
    // Guards against the loop checking nothing if no band qualifies.
    EXPECT_GT (checked, 0);
    // Far above the sine the history stays dark.
    EXPECT_LT (analyser.getFrame (0)[60], 0.01f);
}

TEST (SpectrumAnalyser, HistoryKeepsTheLast44Frames)
{
    VerbProcessor processor;
    SpectrumAnalyser analyser (processor);
    // The loud frame is captured first, then silence follows.
    fillRing (processor, 0, [] (int n) { return sineAtBin (n, 43, 0.5f); }); // bin 43 lies in band 40
    analyser.update();
    EXPECT_EQ (loudestBand (analyser.getFrame (0)), 40);

    fillRing (processor, 0, [] (int) { return 0.0f; });
    // 43 more updates push the loud frame back to index 43, the oldest of 44, while frame 0 is
    // silent.
    for (int tick = 1; tick < SpectrumAnalyser::numFrames; ++tick)
        analyser.update();
    EXPECT_EQ (loudestBand (analyser.getFrame (43)), 40);
    EXPECT_EQ (analyser.getFrame (0)[40], 0.0f);

    analyser.update(); // the loud frame was the oldest and is overwritten now
    EXPECT_EQ (analyser.getFrame (43)[40], 0.0f);
}

// The ring holds the same loud sine for a full history, so every frame has its peak in band 40.
TEST (SpectrumAnalyser, FlatAreaDrawsOnlyLinesAtTheHorizon)
{
    VerbProcessor processor;
    SpectrumAnalyser analyser (processor);
    fillRing (processor, 0, [] (int n) { return sineAtBin (n, 43, 0.9f); });
    for (int i = 0; i < SpectrumAnalyser::numFrames; ++i)
        analyser.update();

    // Drawn under a scale of 1.25, as in a scaled editor: the frames lie between
    // the horizon (y 40, 50 px) and 6 above it (42.5 px), widened by their strokes.
    juce::Image image (juce::Image::ARGB, 600, 100, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.25f));
        // An area of height zero: the horizon at logical y 40 becomes 50 px, and 6 above it
        // becomes 34 × 1.25 = 42.5 px; rows 38 to 51 allow for the strokes.
        analyser.draw (g, { 0.0f, 40.0f, 480.0f, 0.0f });
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 600; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                (y >= 38 && y <= 51 ? inside : outside) += 1;
    EXPECT_GT (inside, 300);
    EXPECT_EQ (outside, 0);
}

TEST (SpectrumAnalyser, ReadsTheWetSignalOfARealProcessor)
{
    VerbProcessor processor;
    setParameter (processor, "mix", 100.0f);
    setParameter (processor, "lowcut", 20.0f);
    setParameter (processor, "highcut", 20000.0f);
    // Parameters are set before prepareToPlay; mix 100 with the filters opened to 20 Hz and 20 kHz
    // leaves a 1 kHz tone in what the ring receives.
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // n runs across blocks so the sine stays continuous; 60 blocks of 512 give 30 720 samples.
    int n = 0;
    for (int block = 0; block < 60; ++block)
    {
        for (int i = 0; i < 512; ++i, ++n)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * n / 48000.0));
        processor.processBlock (buffer, midi);
    }

    SpectrumAnalyser analyser (processor);
    EXPECT_GT (analyser.update(), 0.0f);
    // A tolerance of one band allows the tone to spread into a neighbouring band.
    EXPECT_NEAR (loudestBand (analyser.getFrame (0)), 40, 1); // 1 kHz lies in band 40
}

namespace
{
    struct AnimationFixture : ::testing::Test
    {
        AnimationFixture()
        {
            state.createAnalyser (processor);
            // Reserving up front lets the ember test check that the particle storage is never
            // reallocated.
            state.particleField.particles.reserve (ParticleField::reservedCapacity);
        }

        void makeLoud() { fillRing (processor, 0, [] (int n) { return sineAtBin (n, 43, 0.9f); }); }
        void makeSilent() { fillRing (processor, 0, [] (int) { return 0.0f; }); }
        void tick() { state.advanceAnimation (processor, VisualiserState::tickSeconds); }

        VerbProcessor processor;
        VisualiserState state;
    };
}

// Release moves 12 % of the way down toward a lower peak: 0.3872 − 0.12 × (0.3872 − 0.2) =
// 0.364736, and a silent tick multiplies by 0.88; a higher peak, such as 0.9, is taken at once.
TEST_F (AnimationFixture, MetersTakePeaksAtOnceAndReleaseBy12PercentPerTick)
{
    makeSilent();
    const float peaks[] { 0.5f, 0.0f, 0.0f, 0.2f, 0.9f, 0.0f };
    const float expected[] { 0.5f, 0.44f, 0.3872f, 0.364736f, 0.9f, 0.792f };
    for (int i = 0; i < 6; ++i)
    {
        processor.inputPeak[0].store (peaks[i]);
        processor.inputPeak[1].store (0.5f * peaks[i]);
        processor.outputPeak[0].store (0.25f * peaks[i]);
        processor.outputPeak[1].store (0.0f);
        tick();
        EXPECT_NEAR (state.inputMeter[0], expected[i], 1.0e-6f) << "tick " << i;
        EXPECT_NEAR (state.inputMeter[1], 0.5f * expected[i], 1.0e-6f) << "tick " << i;
        EXPECT_NEAR (state.outputMeter[0], 0.25f * expected[i], 1.0e-6f) << "tick " << i;
        EXPECT_EQ (state.outputMeter[1], 0.0f);
    }
    // animationTime grows by tickSeconds on each tick.
    EXPECT_NEAR (state.animationTime, 6.0 * (double) VisualiserState::tickSeconds, 1.0e-12);
}

TEST_F (AnimationFixture, GlowRisesHalfwayPerTickAndFallsWithTheDecay)
{
    makeLoud();
    // Loud input drives the glow halfway to 1 per tick: 0, then 0.5, 0.75, 0.875.
    const float rising[] { 0.5f, 0.75f, 0.875f };
    for (float expected : rising)
    {
        tick();
        EXPECT_NEAR (state.glow, expected, 1.0e-6f);
    }

    makeSilent();
    struct Case { float decay; float coefficient; };
    for (const Case c : { Case { 0.2f, 0.3408f }, Case { 20.0f, 0.0041580f } })
    {
        setParameter (processor, "decay", c.decay);
        // The glow is reset to 1 before each case so the drop over one silent tick isolates the
        // coefficient for that decay setting.
        state.glow = 1.0f;
        tick();
        EXPECT_NEAR (1.0f - state.glow, c.coefficient, 1.0e-4f) << "decay " << c.decay;
    }
}

TEST_F (AnimationFixture, EmbersFollowTheGlowAndReplayExactly)
{
    makeSilent();
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_TRUE (state.particleField.particles.empty());

    makeLoud();
    const auto* storage = state.particleField.particles.data();
    size_t mostAlive = 0;
    int births = 0;
    // A particle whose life equals maxLife − tickSeconds was born this tick and aged once, which
    // is how births are counted.
    for (int i = 0; i < 300; ++i)
    {
        tick();
        const auto& particles = state.particleField.particles;
        mostAlive = std::max (mostAlive, particles.size());
        for (const auto& p : particles)
        {
            EXPECT_GT (p.life, 0.0f);
            EXPECT_GE (p.y, 128.0f);
            births += juce::exactlyEqual (p.life, p.maxLife - VisualiserState::tickSeconds) ? 1 : 0; // born this tick, moved once
        }
    }
    // At full glow an ember is born in about 87 % of the ticks (glow x 26 x 1/30).
    EXPECT_GT (births, 235);
    // Over 300 ticks at about 26 / 30 ≈ 0.867 per tick, roughly 260 births are expected, inside
    // 235 to 280.
    EXPECT_LT (births, 280);
    EXPECT_GT (mostAlive, 40u);
    EXPECT_LE (mostAlive, (size_t) ParticleField::maxAlive);
    EXPECT_EQ (state.particleField.particles.data(), storage); // never reallocated

    // A new animation state fed the same signal replays the same embers.
    VisualiserState replay;
    replay.createAnalyser (processor);
    makeSilent();
    for (int i = 0; i < 30; ++i)
        replay.advanceAnimation (processor, VisualiserState::tickSeconds);
    makeLoud();
    for (int i = 0; i < 300; ++i)
        replay.advanceAnimation (processor, VisualiserState::tickSeconds);
    ASSERT_EQ (replay.particleField.particles.size(), state.particleField.particles.size());
    for (size_t k = 0; k < replay.particleField.particles.size(); ++k)
    {
        EXPECT_EQ (replay.particleField.particles[k].x, state.particleField.particles[k].x);
        EXPECT_EQ (replay.particleField.particles[k].y, state.particleField.particles[k].y);
    }
}

TEST (ParticleField, FullFieldSpawnsNothingAndDrawsNoRandomNumber)
{
    ParticleField field;
    const juce::Rectangle<float> area (40.0f, 212.0f, 880.0f, 130.0f);
    // 200 spawn calls against a cap of maxAlive must leave the field exactly full.
    for (int i = 0; i < 200; ++i)
        field.spawn (area, 14.0f, 0.9f);
    ASSERT_EQ (field.particles.size(), (size_t) ParticleField::maxAlive);

    // 180 spawns took six numbers each; the seventh-first draw comes next.
    juce::Random reference (4321);
    for (int i = 0; i < 6 * ParticleField::maxAlive; ++i)
        reference.nextFloat();
    EXPECT_EQ (field.random.nextFloat(), reference.nextFloat());

    for (const auto& p : field.particles)
    {
        // Each new particle lies inside the area, moves upward (negative vy), lives 1.5 up to 4.5
        // seconds and starts at full life.
        EXPECT_TRUE (area.contains (p.x, p.y));
        EXPECT_LT (p.vy, 0.0f);
        EXPECT_GE (p.maxLife, 1.5f);
        EXPECT_LT (p.maxLife, 4.5f);
        EXPECT_EQ (p.life, p.maxLife);
    }
}

TEST_F (AnimationFixture, RendersTheVisualiserBand)
{
    // A moving tone over a low one and some noise, so the history has shape.
    juce::Random noise (1);
    for (int i = 0; i < 90; ++i)
    {
        // The moving tone steps 7 bins per tick and wraps within 200: tick 10 uses bin 100 and
        // tick 30 uses bin 40.
        const int movingBin = 30 + (i * 7) % 200;
        fillRing (processor, 0, [&] (int n) {
            return sineAtBin (n, 6, 0.3f) + sineAtBin (n, movingBin, 0.2f) + 0.05f * (noise.nextFloat() - 0.5f);
        });
        tick();
    }

    juce::Image image (juce::Image::ARGB, 960, 380, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
        state.drawVisualiser (g);
    }

    // The band is drawn over the grey; the spectrum and glow leave red in it.
    int reddish = 0;
    // Rows 122 to 371, sampled every second pixel, count those whose red exceeds green by over 40,
    // which the grey fill alone never does.
    for (int y = 122; y < 372; y += 2)
        for (int x = 0; x < 960; x += 2)
        {
            const auto pixel = image.getPixelAt (x, y);
            reddish += pixel.getRed() > pixel.getGreen() + 40 ? 1 : 0;
        }
    EXPECT_GT (reddish, 500);

    EXPECT_TRUE (writeTestPicture (image, "visualiser.png"));
}

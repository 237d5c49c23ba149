/*
 * Turns the newest samples of the processor's analysis ring into a rolling history of band levels
 * and paints that history. update reads the ring through the stored processor pointer, then
 * windows and transforms the samples. It maps the bins to 72 bands, smooths and shapes them, and
 * writes the result into a circular array of frames. getFrame and draw read that array back by
 * age. update also returns a level computed from the same samples before windowing.
 */
#include "editor/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

#include "processor/VerbProcessor.h"
#include "uikit/Theme.h"

namespace
{
    constexpr int ringMask = VerbProcessor::analysisRingSize - 1;
    // The band mapping pretends a 48 kHz signal: 24 kHz over the 1024 bins below Nyquist.
    constexpr float mappingNyquist = 24000.0f;
    constexpr int halfBins = SpectrumAnalyser::fftSize / 2;

    float toDecibelsFloored (float magnitude) noexcept
    {
        return juce::Decibels::gainToDecibels (magnitude, -100.0f);
    }
}

SpectrumAnalyser::SpectrumAnalyser (VerbProcessor& processorToRead)
    : processor (&processorToRead)
{
}

SpectrumAnalyser::BinRange SpectrumAnalyser::getBandBins (int band) noexcept
{
    const float fLo = 30.0f * std::pow (533.3333f, (float) band / (float) numBands);
    const float fHi = 30.0f * std::pow (533.3333f, (float) (band + 1) / (float) numBands);
    // Band 0 spans 30 to about 32.7 Hz, bins 1.28 to 1.40, giving {1, 2}; band 71 spans about 14.7
    // to 16 kHz, giving {625, 683}. An end that is not above lo is raised to lo + 1, so every band
    // covers at least one bin, and no end passes bin 1024.
    const int lo = juce::jlimit (1, halfBins - 1, (int) (fLo / mappingNyquist * (float) halfBins));
    const int hi = 1 + (int) (fHi / mappingNyquist * (float) halfBins);
    return { lo, hi >= lo + 1 ? std::min (hi, halfBins) : lo + 1 };
}

float SpectrumAnalyser::levelFromRms (double rms) noexcept
{
    const float level = toDecibelsFloored ((float) rms);
    // An RMS of 0.1 is -20 dBFS, which gives (-20 + 54) / 42 ≈ 0.81. An RMS of 0 hits the -100 dB
    // floor and gives 0.
    return juce::jlimit (0.0f, 1.0f, (level + 54.0f) / 42.0f);
}

float SpectrumAnalyser::update()
{
    // The 2048 samples written just before the published index, oldest first. The
    // audio thread writes forward from the index, away from them.
    const int writeIndex = processor->analysisWriteIndex.load();
    // The buffer is twice the transform size because the frequency-only transform works in place
    // on 2N floats. It is zero-initialised so the upper half starts empty.
    float buffer[2 * fftSize] {};
    double sumOfSquares = 0.0;

    for (int i = 0; i < fftSize; ++i)
    {
        const float sample = processor->analysisRing[(size_t) ((writeIndex + 6144 + i) & ringMask)]
                                 .load (std::memory_order_relaxed);
        buffer[i] = sample;
        const double wide = (double) sample;
        // The sum is taken before windowing, so the returned level reflects the raw samples.
        sumOfSquares += wide * wide;
    }

    window.multiplyWithWindowingTable (buffer, (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (buffer);

    float values[numBands];
    for (int band = 0; band < numBands; ++band)
    {
        const auto bins = getBandBins (band);
        float peak = 0.0f;
        for (int bin = bins.lo; bin < bins.end; ++bin)
            peak = std::max (peak, buffer[bin]);

        // 0 dB is a magnitude of 512: a sine of amplitude 0.5 centred on a bin.
        const float decibels = toDecibelsFloored (peak * (1.0f / 2048.0f) * 4.0f);
        // Magnitudes from -84 dB to 0 dB map linearly to 0..1; for example, -42 dB gives 0.5.
        values[band] = juce::jlimit (0.0f, 1.0f, (decibels + 84.0f) / 84.0f);
    }

    float shaped[numBands];
    // Applies 1-2-1 smoothing over neighbouring bands. The two edge bands lack a neighbour and are
    // kept as they are. After this, the power curve turns 0.5 into about 0.22, and the tilt scales
    // band 71 by about 0.70.
    shaped[0] = values[0];
    shaped[numBands - 1] = values[numBands - 1];
    for (int band = 1; band < numBands - 1; ++band)
        shaped[band] = 0.25f * values[band - 1] + 0.5f * values[band] + 0.25f * values[band + 1];

    // A power curve pushes the quiet parts down; the tilt calms the top octaves.
    for (int band = 0; band < numBands; ++band)
        shaped[band] = std::pow (shaped[band], 2.2f) * (1.0f - (float) band * 0.3f / 72.0f);

    // The index advances before the write, so it always names the newest frame, which getFrame (0)
    // returns.
    frameIndex = (frameIndex + 1) % numFrames;
    std::copy (shaped, shaped + numBands, frames[frameIndex]);

    return levelFromRms (std::sqrt (sumOfSquares / (double) fftSize));
}

const float* SpectrumAnalyser::getFrame (int age) const noexcept
{
    // Adding numFrames before the modulo keeps the index non-negative for ages 0 to numFrames - 1.
    return frames[(frameIndex - age + numFrames) % numFrames];
}

void SpectrumAnalyser::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float height = 0.62f * area.getHeight();
    const float horizon = area.getY() + height;
    const float centreX = area.getX() + 0.5f * area.getWidth();
    const auto haloColour = juce::Colour::fromRGB (255, 42, 26);
    const auto newestLineColour = juce::Colour (0xffffe2e4);

    // Oldest first, so that newer frames cover older ones; older frames shrink
    // toward the centre of the horizon and fade.
    for (int age = numFrames - 1; age >= 0; --age)
    {
        const float* row = getFrame (age);
        // u runs from 0 for the newest frame to 1 for the oldest, and v from 1 to 1/7. The oldest
        // frame is therefore a seventh of the newest's width and height.
        const float u = (float) age / 43.0f;
        const float v = 1.0f / (6.0f * u + 1.0f);

        // The newest frame stands 6 px above the bottom of area; older frames rise toward the
        // horizon at 62 % of the height.
        const float base = horizon + v * (area.getY() + area.getHeight() - 6.0f - horizon);
        const float left = centreX + v * (area.getX() + 70.0f - centreX);
        const float right = centreX + v * (area.getX() + area.getWidth() - 70.0f - centreX);
        const float frameHeight = height * v;

        juce::Path fill, line;
        fill.startNewSubPath (left, base);
        for (int i = 0; i < numBands; ++i)
        {
            // The 72 bands spread evenly from left to right, with band 71 landing on right.
            const float x = (float) i * (right - left) / 71.0f + left;
            const float y = base - frameHeight * row[i];
            fill.lineTo (x, y);
            if (i == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        fill.lineTo (right, base);
        fill.closeSubPath();

        // Fade is 1 for the newest frame and 0 for the oldest, whose fill keeps only the 0.05
        // alpha at its base.
        const float fade = std::pow (1.0f - u, 1.4f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc0101a).withAlpha (0.32f * fade), 0.0f, base - frameHeight,
                                                 juce::Colour (0xff140004).withAlpha (0.05f + 0.5f * fade), 0.0f, base,
                                                 false));
        g.fillPath (fill);

        g.setColour (haloColour.withAlpha (0.18f * fade));
        g.strokePath (line, juce::PathStrokeType (1.0f + 4.0f * v, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // The newest line is drawn fully pale. Older lines start at 0.55 paleness and reach plain
        // accent red at the oldest.
        const float paleness = age == 0 ? 1.0f : std::max (0.0f, 0.55f - 0.55f * u);
        g.setColour (theme::accentRed.interpolatedWith (newestLineColour, paleness).withAlpha (0.25f + 0.75f * fade));
        g.strokePath (line, juce::PathStrokeType (std::max (1.8f * v, 0.8f), juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }
}

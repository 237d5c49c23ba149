#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

class VerbProcessor;

// Spectrum history of the processor's wet signal. Each update copies the newest
// 2048 samples of the analysis ring, measures their level and turns their spectrum
// into 72 logarithmic bands (30 Hz to 16 kHz); the last 44 such frames are drawn as
// a perspective stack, newest in front.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBands = 72;
    static constexpr int numFrames = 44;

    // Bins lo .. end - 1 of a 2048-point transform that one band covers. The mapping
    // assumes 48 kHz whatever rate the processor runs at.
    struct BinRange
    {
        int lo = 1;
        int end = 2;
    };

    explicit SpectrumAnalyser (VerbProcessor& processorToRead);

    // Adds one frame to the history; returns the level (0..1) of the samples read.
    float update();

    // Draws the 44 frames into area; changes nothing.
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

    // The frame of the given age, 0 being the newest and 43 the oldest.
    const float* getFrame (int age) const noexcept;

    static BinRange getBandBins (int band) noexcept;

    // Level 0..1 of a block RMS: -54 dBFS and below give 0, -12 dBFS and above give 1.
    static float levelFromRms (double rms) noexcept;

private:
    VerbProcessor* processor;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    float frames[numFrames][numBands] {};
    int frameIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};

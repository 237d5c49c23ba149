/*
 * Drives a VerbProcessor as a host would, with parameters, seeded noise and single blocks without
 * MIDI, and checks what comes out.
 */
#include "support/ProcessorFixtures.h"

#include <cmath>

namespace fixtures
{
void setParameter (VerbProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // The value is mapped from the parameter's own units to the 0..1 range that
    // setValueNotifyingHost takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, juce::int64 seed, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

void process (VerbProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

bool allSamplesNormal (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            // Zero counts as normal; a value such as 1e-40f is subnormal and fails.
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                return false;
        }
    return true;
}

} // namespace fixtures

/*
 * Runs one 512-sample block of seeded stereo noise at 48 kHz through the processor and expects a
 * nonzero peak on the first output meter.
 */
#include <gtest/gtest.h>

#include "processor/VerbProcessor.h"

TEST (ProcessorSmoke, ProcessesNoise)
{
    VerbProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_GT (processor.outputPeak[0].load(), 0.0f);
}

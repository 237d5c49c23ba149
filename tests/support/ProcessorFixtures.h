#pragma once

#include "processor/VerbProcessor.h"

// Helpers shared by the processor tests.
namespace fixtures
{
// Sets a parameter to a value in its own units, as a host automating it would.
void setParameter (VerbProcessor& processor, const juce::String& id, float value);

// A buffer of seeded white noise in [-amplitude, amplitude].
juce::AudioBuffer<float> makeNoise (int channels, int samples, juce::int64 seed, float amplitude = 0.5f);

// Runs one block through the processor.
void process (VerbProcessor& processor, juce::AudioBuffer<float>& buffer);

// True when every sample is finite and not subnormal.
bool allSamplesNormal (const juce::AudioBuffer<float>& buffer);
} // namespace fixtures

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The six reverb type names in index order ("ROOM" … "GATED").
juce::StringArray getReverbTypeNames();

// A continuous range from start to end whose skew maps centre to the normalised 0.5.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

// The current value of a parameter in its own units, read the way the engine reads
// it: a value that is not a number (a misbehaving host can automate one) reads as
// the parameter's default. An identifier outside the layout reads as 0.
float readParameter (const juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

// The default of a parameter in its own units; 0 for an identifier outside the layout.
float getParameterDefault (const juce::String& parameterId);

// Default values of the parameters, in their own units.
namespace parameterDefaults
{
inline constexpr float type = 1.0f;
inline constexpr float predelay = 12.0f;
inline constexpr float decay = 2.2f;
inline constexpr float size = 60.0f;
inline constexpr float early = 35.0f;
inline constexpr float lowCut = 120.0f;
inline constexpr float highCut = 9000.0f;
inline constexpr float mod = 30.0f;
inline constexpr float width = 100.0f;
inline constexpr float mix = 30.0f;
} // namespace parameterDefaults

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The six reverb type names in index order ("ROOM" … "GATED").
juce::StringArray getReverbTypeNames();

// A continuous range from start to end whose skew maps centre to the normalised 0.5.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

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

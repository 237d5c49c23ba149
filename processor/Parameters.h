#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

// What belongs to one parameter: the identifier that hosts and state blocks know it
// by, the name and unit label a host shows, its range in its own units, and its
// default.
struct ParameterSpec
{
    const char* id;
    const char* name;
    const char* unit;   // empty for the reverb type
    float start;
    float end;
    float centre;       // the value at the normalised 0.5; 0 for a linear range
    float defaultValue;
};

// The ten parameters, and the one place their identifiers are spelled.
namespace params
{
inline constexpr ParameterSpec type     { "type",     "Type",      "",   0.0f,    5.0f,     0.0f,    1.0f };
inline constexpr ParameterSpec predelay { "predelay", "Pre-Delay", "ms", 0.0f,    250.0f,   40.0f,   12.0f };
inline constexpr ParameterSpec decay    { "decay",    "Decay",     "s",  0.2f,    20.0f,    2.5f,    2.2f };
inline constexpr ParameterSpec size     { "size",     "Size",      "%",  0.0f,    100.0f,   0.0f,    60.0f };
inline constexpr ParameterSpec early    { "early",    "Early",     "%",  0.0f,    100.0f,   0.0f,    35.0f };
inline constexpr ParameterSpec lowCut   { "lowcut",   "Low Cut",   "Hz", 20.0f,   1000.0f,  150.0f,  120.0f };
inline constexpr ParameterSpec highCut  { "highcut",  "High Cut",  "Hz", 1000.0f, 20000.0f, 6000.0f, 9000.0f };
inline constexpr ParameterSpec mod      { "mod",      "Mod",       "%",  0.0f,    100.0f,   0.0f,    30.0f };
inline constexpr ParameterSpec width    { "width",    "Width",     "%",  0.0f,    100.0f,   0.0f,    100.0f };
inline constexpr ParameterSpec mix      { "mix",      "Mix",       "%",  0.0f,    100.0f,   0.0f,    30.0f };

// In the host's parameter order.
inline constexpr std::array<const ParameterSpec*, 10> all { &type, &predelay, &decay, &size, &early,
                                                            &lowCut, &highCut, &mod, &width, &mix };
} // namespace params

// The six reverb type names in index order ("ROOM" … "GATED").
juce::StringArray getReverbTypeNames();

// A continuous range from start to end whose skew maps centre to the normalised 0.5.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

// A raw parameter value as the engine and the editor read it: a value that is not a
// number (a misbehaving host can automate one) reads as the given default, so the
// engine never fills with NaN and no delay read is sent outside its line.
inline float readRawValue (const std::atomic<float>& raw, float defaultValue) noexcept
{
    const float value = raw.load();
    return std::isnan (value) ? defaultValue : value;
}

// The current value of a parameter in its own units, read the way the engine reads
// it: a value that is not a number (a misbehaving host can automate one) reads as
// the parameter's default. An identifier outside the layout reads as 0.
float readParameter (const juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

// The default of a parameter in its own units; 0 for an identifier outside the layout.
float getParameterDefault (const juce::String& parameterId);

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The six reverb type names in index order ("ROOM" … "GATED").
juce::StringArray getReverbTypeNames();

// A continuous range from start to end whose skew maps centre to the normalised 0.5.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

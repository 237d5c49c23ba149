#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The editor's record of one knob: the rotary slider, its binding to a parameter,
// and what the editor needs to place it and draw its texts. The fields are
// destroyed in reverse order, so the attachment always goes before its slider.
struct KnobSlot
{
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String paramId;
    juce::String caption;
    float cx = 0.0f;
    float cy = 0.0f;
    float radius = 0.0f;
    bool big = false;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suite
{
    // The look of the rotary knobs: a track ring, an ember value arc of 28 segments
    // with a glow, a drop shadow, a turning bitmap face, a hover disc and a pointer.
    // A slider whose component property "big" is true is drawn in the big style,
    // any other in the small style.
    class Look : public juce::LookAndFeel_V4
    {
    public:
        ~Look() override = default;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider& slider) override;
    };
}

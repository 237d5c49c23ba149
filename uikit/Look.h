#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

    private:
        // What the outlines of a knob's strokes depend on: its box, value, range,
        // style and the pixel scale the strokes were flattened for.
        struct StrokeKey
        {
            int x = 0, y = 0, width = 0, height = 0;
            float sliderPos = 0.0f, startAngle = 0.0f, endAngle = 0.0f, pixelScale = 1.0f;
            bool big = false;

            bool operator== (const StrokeKey& other) const noexcept;
        };

        // The stroked outlines of one knob's arcs and pointer, in drawing order. They
        // change only when the knob turns or the window scale changes, so the knobs
        // reuse them frame after frame and only fill them.
        struct KnobStrokes
        {
            StrokeKey key;
            std::vector<juce::Path> outlines;
            juce::uint32 lastUse = 0;
        };

        const KnobStrokes& findOrMakeStrokes (const StrokeKey& key);

        std::vector<KnobStrokes> strokeCache;
        juce::uint32 useCounter = 0;
    };
}

// A host can automate a parameter to a value that is not a number. The engine then
// works with the parameter's default; the editor must read it the same way, or the
// glow, the sketches and the value texts take the NaN in for good.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/VerbEditor.h"
#include "editor/VisualiserState.h"
#include "processor/Parameters.h"
#include "processor/VerbProcessor.h"

TEST (EditorNanParameter, ReadsAsTheDefaultInTextsSketchesAndGlow)
{
    VerbProcessor processor;
    VerbEditor editor (processor);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto* id : { "type", "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" })
    {
        auto* raw = processor.apvts.getRawParameterValue (id);
        raw->store (getParameterDefault (id));
        const auto defaultText = editor.formatKnobValue (id);

        raw->store (nan);
        EXPECT_EQ (editor.getParameterValue (id), getParameterDefault (id)) << id;
        EXPECT_EQ (editor.formatKnobValue (id), defaultText) << id;
    }

    // The sketches are drawn from the same reads; a whole paint with every value NaN
    // leaves the editor's picture as it is with the defaults.
    const auto paint = [&editor]
    {
        juce::Image image (juce::Image::ARGB, 960, 640, true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        return image;
    };
    const auto withNan = paint();
    for (const auto* id : { "type", "predelay", "decay", "size", "early", "lowcut", "highcut", "mod", "width", "mix" })
        processor.apvts.getRawParameterValue (id)->store (getParameterDefault (id));
    const auto withDefaults = paint();
    for (int y = 0; y < 640; y += 3)
        for (int x = 0; x < 960; x += 3)
            ASSERT_EQ (withNan.getPixelAt (x, y), withDefaults.getPixelAt (x, y)) << x << ", " << y;

    // The glow falls with the decay time; a NaN decay must not make it NaN for good.
    VisualiserState state;
    state.createAnalyser (processor);
    processor.apvts.getRawParameterValue ("decay")->store (nan);
    state.glow = 1.0f;
    for (int i = 0; i < 5; ++i)
        state.advanceAnimation (processor, VisualiserState::tickSeconds);
    EXPECT_TRUE (std::isfinite (state.glow));
    EXPECT_LT (state.glow, 1.0f);
}

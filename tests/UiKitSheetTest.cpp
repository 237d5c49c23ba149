// Draws every piece of the kit into one picture for people to look at.

#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include "uikit/DrawingKit.h"
#include "uikit/Look.h"
#include "uikit/Plaque.h"

TEST (UiKitSheet, DrawsEveryPieceIntoOnePicture)
{
    // A transparent 960 × 720 canvas: the blank check at the end compares against its first pixel
    // after drawing.
    juce::Image sheet (juce::Image::ARGB, 960, 720, true);
    suite::Look look;
    suite::Plaque plaque;
    plaque.items = { "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" };
    // Selection and hover are set directly, with no mouse, so the sheet shows a selected segment
    // (1) and a hovered one (4) at once.
    plaque.isSelected = [] (int i) { return i == 1; };
    plaque.hoverIndex = 4;
    plaque.setSize (444, 32);

    {
        juce::Graphics g (sheet);
        // Glow 0.7 at time 1.3 keeps the animated veins lit; the drawing tests showed that at glow
        // 0 the time has no effect.
        drawBackground (g, sheet.getBounds().toFloat(), 0.7f, 1.3);
        drawHeaderEmblem (g, { 385.0f, 4.0f, 190.0f, 92.0f }, 0.8f);
        drawMeter (g, { 24.0f, 30.0f, 220.0f, 44.0f }, "IN", 0.5f, 0.1f);
        drawMeter (g, { 716.0f, 30.0f, 220.0f, 44.0f }, "OUT", 1.0f, 0.01f);
        // The 0.004 level lights no segment in the meter test, so this meter shows the dark track.
        drawMeter (g, { 24.0f, 80.0f, 220.0f, 44.0f }, "LOW", 0.004f, 0.0f);
        drawGlowLine (g, 240.0f, 720.0f, 112.0f, 1.0f);

        drawSectionFrame (g, { 24.0f, 160.0f, 280.0f, 150.0f }, "SPACE", 0.0f);
        drawSectionFrame (g, { 340.0f, 160.0f, 280.0f, 150.0f }, "TONE", 1.0f);
        drawSectionFrame (g, { 656.0f, 160.0f, 280.0f, 150.0f }, {}, 0.5f);

        {
            // The saved state limits the origin shift to the plaque; (960 − 444) / 2 = 258 centres
            // it horizontally.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (258, 340);
            plaque.paint (g);
        }

        const float start = juce::MathConstants<float>::pi * 1.25f;
        const float end = juce::MathConstants<float>::pi * 2.75f;
        const float positions[] = { 0.0f, 0.5f, 1.0f };
        juce::Slider bigKnob, smallKnob;
        bigKnob.getProperties().set ("big", true);

        for (int i = 0; i < 3; ++i)
        {
            // Bounds from the nominal radii 40 (big) and 20 (small).
            look.drawRotarySlider (g, 60 + i * 120, 420, 100, 100, positions[i], start, end, bigKnob);
            look.drawRotarySlider (g, 450 + i * 100, 440, 56, 56, positions[i], start, end, smallKnob);
            // Each caption is centred on its small knob: 450 + 28 = 478 across and 440 + 28 = 468
            // down; only the last is flagged true.
            drawSmallKnobCaption (g, { 478.0f + (float) i * 100.0f, 468.0f }, 20.0f, "SIZE",
                                  juce::String (positions[i], 2), i == 2);
        }
    }

    bool blank = true;
    const auto first = sheet.getPixelAt (0, 0);
    // Sampling every seventh pixel and stopping at the first one that differs from the corner is
    // enough to show that something was drawn.
    for (int y = 0; y < sheet.getHeight() && blank; y += 7)
        for (int x = 0; x < sheet.getWidth() && blank; x += 7)
            blank = sheet.getPixelAt (x, y) == first;
    EXPECT_FALSE (blank);

    // The picture is written for people to inspect; the test also fails if writing it fails.
    EXPECT_TRUE (writeTestPicture (sheet, "uikit-sheet.png"));
}

// The knob look: style choice from the slider's property, value-arc colours and hover.

#include <gtest/gtest.h>

#include "uikit/Look.h"
#include "uikit/Theme.h"

#include <cmath>

namespace
{
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

    juce::Image drawKnob (suite::Look& look, juce::Slider& slider, int side, float position)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, side, side, position, startAngle, endAngle, slider);
        return image;
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // The pixel whose square holds the point at the given angle and distance from the centre.
    juce::Colour pixelAtAngle (const juce::Image& image, float angle, float distance)
    {
        const float c = (float) image.getWidth() * 0.5f;
        return image.getPixelAt ((int) std::floor (c + std::sin (angle) * distance),
                                 (int) std::floor (c - std::cos (angle) * distance));
    }
}

TEST (UiKitLook, SliderWithoutBigPropertyDrawsSmall)
{
    suite::Look look;
    juce::Slider plain, small, big;
    small.getProperties().set ("big", false);
    big.getProperties().set ("big", true);

    const auto plainImage = drawKnob (look, plain, 120, 0.5f);
    EXPECT_TRUE (sameImages (plainImage, drawKnob (look, small, 120, 0.5f)));
    EXPECT_FALSE (sameImages (plainImage, drawKnob (look, big, 120, 0.5f)));

    // At a side of 120 and no value arc, the small track (radius 56, 4.6 wide) reaches
    // 58.3 from the centre; the big one (radius 53.04, 5.4 wide) ends at 55.7.
    EXPECT_GT (drawKnob (look, plain, 120, 0.0f).getPixelAt (60, 2).getAlpha(), 0);
    EXPECT_EQ (0, drawKnob (look, big, 120, 0.0f).getPixelAt (60, 2).getAlpha());
}

TEST (UiKitLook, ValueArcBrightensAlongTheArcAndWithTheValue)
{
    // Big style at a side of 200: R = 95 / 1.12, arc radius 1.08 R, width 3.4.
    suite::Look look;
    juce::Slider slider;
    slider.getProperties().set ("big", true);
    const float arcRadius = 1.08f * (95.0f / 1.12f);
    const float sweep = endAngle - startAngle;
    auto middleOfSegment = [&] (int k) { return startAngle + ((float) k - 0.5f) * sweep / 28.0f; };

    auto expectNear = [] (juce::Colour expected, juce::Colour actual)
    {
        EXPECT_NEAR (expected.getRed(), actual.getRed(), 2) << actual.toDisplayString (true);
        EXPECT_NEAR (expected.getGreen(), actual.getGreen(), 2) << actual.toDisplayString (true);
        EXPECT_NEAR (expected.getBlue(), actual.getBlue(), 2) << actual.toDisplayString (true);
        EXPECT_EQ (255, actual.getAlpha());
    };

    const auto full = drawKnob (look, slider, 200, 1.0f);
    expectNear (rampColour ((0.2f + 0.8f * 14.0f / 28.0f) * 1.1f), pixelAtAngle (full, middleOfSegment (14), arcRadius));
    expectNear (juce::Colour (0xffffe2e4), pixelAtAngle (full, middleOfSegment (26), arcRadius));

    // At the half value the early segments are dimmer, and the top of the range shows the track.
    const auto half = drawKnob (look, slider, 200, 0.5f);
    const float halfSweep = 0.5f * sweep;
    expectNear (rampColour ((0.2f + 0.8f * 7.0f / 28.0f) * (0.4f + 0.7f * 0.5f)),
                pixelAtAngle (half, startAngle + 6.5f * halfSweep / 28.0f, arcRadius));
    expectNear (juce::Colour (0xff2c0c0e), pixelAtAngle (half, middleOfSegment (26), arcRadius));

    // At zero, and while the swept angle stays within 0.01 radian, only the track is there.
    for (float position : { 0.0f, 0.002f })
        expectNear (juce::Colour (0xff2c0c0e), pixelAtAngle (drawKnob (look, slider, 200, position),
                                                             startAngle + 0.05f, arcRadius));
    EXPECT_NE (juce::Colour (0xff2c0c0e), pixelAtAngle (drawKnob (look, slider, 200, 0.003f),
                                                        startAngle + 0.005f, arcRadius));
}

TEST (UiKitLook, HoverBrightensThePointerAndShowsTheDisc)
{
    // A real pointer over the slider, through its window peer.
    suite::Look look;
    juce::Slider slider;
    slider.getProperties().set ("big", true);
    slider.setBounds (100, 100, 200, 200);
    slider.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    slider.setVisible (true);
    auto* peer = slider.getPeer();
    ASSERT_NE (nullptr, peer);

    auto moveMouseTo = [&] (juce::Point<float> position)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    moveMouseTo ({ -50.0f, -50.0f });
    ASSERT_FALSE (slider.isMouseOverOrDragging());
    const auto away = drawKnob (look, slider, 200, 0.5f);

    moveMouseTo ({ 100.0f, 100.0f });
    ASSERT_TRUE (slider.isMouseOverOrDragging());
    const auto over = drawKnob (look, slider, 200, 0.5f);
    slider.removeFromDesktop();

    // The pointer stands upright at the half value: beside its thin white core lies only
    // the wide red stroke, whose alpha rises from 0.5 to 0.75.
    const float radius = 95.0f / 1.12f;
    const int besideX = 100 + 3, pointerY = (int) (100.0f - 0.2f * radius);
    EXPECT_GT (over.getPixelAt (besideX, pointerY).getRed(), away.getPixelAt (besideX, pointerY).getRed() + 20);

    // The disc (radius 1.1 × 0.34 R) lifts the face just below the centre.
    const int discY = (int) (100.0f + 0.2f * radius);
    EXPECT_GT (over.getPixelAt (100, discY).getGreen(), away.getPixelAt (100, discY).getGreen());
    EXPECT_EQ (over.getPixelAt (100, 100 + (int) (0.5f * radius)), away.getPixelAt (100, 100 + (int) (0.5f * radius)));
}

TEST (UiKitLook, KeptStrokesDrawWhatAFreshLookDraws)
{
    // A look keeps each knob's stroke outlines from frame to frame. After it has drawn
    // other values at both window scales, what it draws from the kept outlines must
    // match, pixel for pixel, what a look with nothing kept draws.
    juce::Slider small, big;
    big.getProperties().set ("big", true);

    auto draw = [] (suite::Look& look, juce::Slider& slider, float scale, float position)
    {
        constexpr int side = 110;
        juce::Image image (juce::Image::ARGB, juce::roundToInt (side * scale), juce::roundToInt (side * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        look.drawRotarySlider (g, 0, 0, side, side, position, startAngle, endAngle, slider);
        return image;
    };

    suite::Look kept;

    for (auto* slider : { &small, &big })
        for (const float scale : { 1.0f, 1.5f })
            for (const float position : { 0.0f, 0.37f, 1.0f })
                draw (kept, *slider, scale, position);

    for (auto* slider : { &small, &big })
    {
        for (const float scale : { 1.0f, 1.5f })
        {
            for (const float position : { 0.0f, 0.37f, 1.0f })
            {
                SCOPED_TRACE (juce::String (scale) + " " + juce::String (position));
                suite::Look fresh;
                EXPECT_TRUE (sameImages (draw (fresh, *slider, scale, position), draw (kept, *slider, scale, position)));
            }
        }
    }
}

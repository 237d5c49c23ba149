/*
 * Checks the space and tone sketches against fixed pixel positions in two 280 by 88 boxes, then
 * renders both into one image. The helpers turn the sketch functions' paths into point lists.
 * spaceCurve converts milliseconds and percent into the seconds and fractions the sketch functions
 * take. toneCurve builds the filters and traces their response. Most expectations are exact
 * numbers, so a change to any scale, clamp or point count in the sketches shows up here.
 */
#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include "editor/Sketches.h"

namespace
{
    // The space box's right edge is 314 and its bottom edge is 514; the tone box spans x 646 to
    // 926.
    const juce::Rectangle<float> spaceBox (34.0f, 426.0f, 280.0f, 88.0f);
    const juce::Rectangle<float> toneBox (646.0f, 426.0f, 280.0f, 88.0f);

    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        // Only subpath starts and lineTo points are kept, so curve segments and closing the path
        // add nothing; counts such as 61 and 91 are counts of these points.
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });
        return points;
    }

    struct SpaceCurve
    {
        float span;
        std::vector<juce::Point<float>> line, area;
    };

    SpaceCurve spaceCurve (float predelayMs, float decay, float sizePercent)
    {
        const float p = predelayMs / 1000.0f;
        const float span = sketches::spaceTimeSpan (p, decay);
        const auto paths = sketches::makeSpaceEnvelope (spaceBox, span, sketches::spaceTailOnset (p, sizePercent * 0.01f), decay);
        return { span, pointsOf (paths.line), pointsOf (paths.area) };
    }

    std::vector<juce::Point<float>> toneCurve (float lowCut, float highCut)
    {
        return pointsOf (sketches::makeToneResponse (toneBox, sketches::makeToneFilters (lowCut, highCut)).line);
    }
}

TEST (SpaceSketch, DefaultsGiveTheFamiliarPicture)
{
    // Pre-delay 12 ms, decay 2.2 s, size 60 %, early 35 %.
    const auto curve = spaceCurve (12.0f, 2.2f, 60.0f);
    // The span is pre-delay plus 0.7 times decay: 0.012 + 1.54 = 1.552, which the label rounds to
    // one decimal.
    EXPECT_NEAR (curve.span, 1.552f, 1.0e-6f);
    EXPECT_EQ (sketches::spaceSpanLabel (curve.span), "1.6 s");
    EXPECT_TRUE (sketches::spaceShowsPreDelay (0.012f));
    // On this scale 20 dB spans 28 pixels: -20 dB lands at 458 and -40 dB at 486.
    EXPECT_EQ (juce::roundToInt (sketches::spaceY (spaceBox, -20.0f)), 458);
    EXPECT_EQ (juce::roundToInt (sketches::spaceY (spaceBox, -40.0f)), 486);

    EXPECT_NEAR (sketches::spaceTailOnset (0.012f, 0.6f), 0.052f, 1.0e-6f);
    ASSERT_EQ (curve.line.size(), 61u);
    EXPECT_NEAR (curve.area.front().x, 85.25f, 0.01f);
    // The area starts on the bottom edge under the line's first point and ends at the bottom-right
    // corner, so it closes down to the floor of the box.
    EXPECT_NEAR (curve.area.front().y, 514.0f, 1.0e-4f);
    EXPECT_NEAR (curve.line.front().x, 85.25f, 0.01f);
    EXPECT_NEAR (curve.line.front().y, 441.2f, 0.01f);
    EXPECT_NEAR (curve.line.back().x, 314.0f, 1.0e-4f);
    EXPECT_NEAR (curve.line.back().y, 498.47f, 0.01f);
    EXPECT_EQ (curve.area.back(), juce::Point<float> (314.0f, 514.0f));

    const auto first = sketches::spaceBar (spaceBox, curve.span, 0.012f, 0.6f, 0.35f, 0);
    EXPECT_NEAR (first.getX(), 61.68f, 0.01f);
    EXPECT_NEAR (first.getY(), 462.9f, 0.01f);
    EXPECT_EQ (first.getWidth(), 1.5f);
    EXPECT_NEAR (first.getHeight(), 51.1f, 0.01f);
    const auto last = sketches::spaceBar (spaceBox, curve.span, 0.012f, 0.6f, 0.35f, 9);
    EXPECT_NEAR (last.getY(), 485.58f, 0.01f);
    EXPECT_NEAR (last.getBottom(), 514.0f, 1.0e-4f);
    EXPECT_NEAR (sketches::spaceBarRampPosition (0.35f), 0.74f, 1.0e-6f);
}

TEST (SpaceSketch, SpanLabelAndPreDelayMark)
{
    struct Case { float predelayMs, decay; const char* label; bool pre; };
    const Case cases[] {
        { 0.0f, 0.2f, "0.4 s", false },   // the span never drops under 0.4 s
        { 0.0f, 20.0f, "14.0 s", false },
        { 2.0f, 2.2f, "1.5 s", false },   // exactly 2 ms is not marked
        { 2.1f, 2.2f, "1.5 s", true },
        { 100.0f, 20.0f, "14.1 s", true },
    };
    for (const auto& c : cases)
    {
        const float p = c.predelayMs / 1000.0f;
        EXPECT_EQ (sketches::spaceSpanLabel (sketches::spaceTimeSpan (p, c.decay)), c.label) << c.predelayMs << " ms, " << c.decay << " s";
        EXPECT_EQ (sketches::spaceShowsPreDelay (p), c.pre) << c.predelayMs << " ms";
    }
}

TEST (SpaceSketch, ShortDecayRunsAlongTheBottomAndNoPreDelayStartsEarly)
{
    const auto curve = spaceCurve (0.0f, 0.2f, 60.0f);
    // The span here is the 0.4 s floor, and the decay is so short that the line already lies on
    // the bottom edge by point 50.
    EXPECT_EQ (curve.span, 0.4f);
    EXPECT_EQ (curve.line.back(), juce::Point<float> (314.0f, 514.0f));
    EXPECT_EQ (curve.line[50].y, 514.0f);

    // The tail starts at 0.01 + 0.05 x size, the first bar stands at 4 ms.
    EXPECT_NEAR (sketches::spaceTailOnset (0.0f, 0.6f), 0.04f, 1.0e-7f);
    const auto bar = sketches::spaceBar (spaceBox, 0.4f, 0.0f, 0.6f, 0.35f, 0);
    EXPECT_NEAR (bar.getCentreX(), sketches::spaceX (spaceBox, 0.4f, 0.004f), 1.0e-4f);
}

TEST (ToneSketch, DefaultsGiveTheFamiliarPicture)
{
    // Low cut 120 Hz, high cut 9 kHz.
    EXPECT_EQ (juce::roundToInt (sketches::toneX (toneBox, 100.0)), 711);
    EXPECT_EQ (juce::roundToInt (sketches::toneX (toneBox, 1000.0)), 805);
    EXPECT_EQ (juce::roundToInt (sketches::toneX (toneBox, 10000.0)), 898);
    EXPECT_EQ (juce::roundToInt (sketches::toneY (toneBox, 0.0f)), 441);

    const auto filters = sketches::makeToneFilters (120.0f, 9000.0f);
    // At -31.1 dB this lies below the bottom of the box, so the curve's first point sits on the
    // bottom-left corner.
    EXPECT_NEAR (sketches::toneLevelDb (filters, 20.0), -31.1f, 0.05f);

    const auto curve = toneCurve (120.0f, 9000.0f);
    // With 91 points, index 45 is halfway along the log axis: sqrt(20 × 20000) ≈ 632 Hz.
    ASSERT_EQ (curve.size(), 91u);
    EXPECT_EQ (curve.front(), juce::Point<float> (646.0f, 514.0f));
    EXPECT_NEAR (curve.back().x, 926.0f, 1.0e-3f);
    EXPECT_NEAR (curve[45].y, 440.7f, 0.05f); // 632 Hz, mid-band
}

TEST (ToneSketch, OpenFiltersLoseThreeDecibelsAtTheEnds)
{
    const auto filters = sketches::makeToneFilters (20.0f, 20000.0f);
    EXPECT_NEAR (sketches::toneLevelDb (filters, 20.0), -3.01f, 0.02f);
    EXPECT_NEAR (sketches::toneLevelDb (filters, 20000.0), -3.01f, 0.02f);

    const auto curve = toneCurve (20.0f, 20000.0f);
    // 0 dB lies a sixth of the height below the top, at 426 + 88/6 ≈ 440.7, and -3.01 dB falls
    // about 7.3 pixels lower, at 448.
    EXPECT_NEAR (curve.front().y, 448.0f, 0.05f);
    EXPECT_NEAR (curve.back().y, 448.0f, 0.05f);
    EXPECT_NEAR (curve[45].y, 426.0f + 88.0f / 6.0f, 0.05f);

    // A high cut above 20 kHz is drawn as 20 kHz.
    EXPECT_EQ (toneCurve (20.0f, 30000.0f).back(), curve.back());
}

TEST (Sketches, RenderBothSketches)
{
    juce::Image image (juce::Image::ARGB, 620, 120, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        sketches::drawSpaceDisplay (g, { 10.0f, 16.0f, 280.0f, 88.0f }, 12.0f, 2.2f, 60.0f, 35.0f);
        sketches::drawToneDisplay (g, { 330.0f, 16.0f, 280.0f, 88.0f }, 120.0f, 9000.0f);
    }

    for (const int left : { 10, 330 })
    {
        int lit = 0;
        // This counts pixels brighter than 0.3 inside each 280 by 88 area; more than 200 shows the
        // sketch drew something visible on the black fill.
        for (int y = 16; y < 104; ++y)
            for (int x = left; x < left + 280; ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        EXPECT_GT (lit, 200) << "sketch at x " << left;
    }

    // The test also fails if the rendered picture cannot be written.
    EXPECT_TRUE (writeTestPicture (image, "sketches.png"));
}

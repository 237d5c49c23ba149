// The theme helpers and the kit's drawing routines, read back from the pixels they draw.

#include <gtest/gtest.h>

#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

#include <cmath>
#include <limits>

namespace
{
    juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }
}

TEST (UiKitTheme, RampColourStopsClampsAndSegmentEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float position; juce::uint32 argb; } cases[] = {
        { -5.0f,  0xff4a0208 }, { 0.0f,  0xff4a0208 },
        { 0.42f,  0xffc20812 }, // a value on a stop belongs to the segment below it
        { 0.78f,  0xffff1e2b },
        { 1.0f,   0xffffe2e4 }, { 7.0f,  0xffffe2e4 },
        { nan,    0xffffe2e4 },
        { 0.21f,  juce::Colour (0xff4a0208).interpolatedWith (juce::Colour (0xffc20812), 0.5f).getARGB() },
        { 0.6f,   juce::Colour (0xffc20812).interpolatedWith (juce::Colour (0xffff1e2b), 0.5f).getARGB() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::Colour (c.argb), rampColour (c.position)) << "position " << c.position;
}

TEST (UiKitTheme, FormatFrequencyUnitsAndDecimals)
{
    const struct { float hz; const char* text; } cases[] = {
        { 20.0f, "20 Hz" }, { 250.0f, "250 Hz" }, { 999.4f, "999 Hz" }, { 999.6f, "1000 Hz" },
        { 1000.0f, "1.00 kHz" }, { 2500.0f, "2.50 kHz" }, { 9999.0f, "10.00 kHz" },
        { 10000.0f, "10.0 kHz" }, { 12000.0f, "12.0 kHz" }, { 20000.0f, "20.0 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.text), formatFrequency (c.hz)) << c.hz;
}

TEST (UiKitTheme, MakeFontHeightStyleAndKerning)
{
    const auto bold = makeFont (13.0f, true, 0.14f);
    EXPECT_FLOAT_EQ (13.0f, bold.getHeight());
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (bold.isItalic());
    EXPECT_FLOAT_EQ (0.14f, bold.getExtraKerningFactor());

    const auto plain = makeFont (11.5f, false, 0.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_EQ (juce::Font (juce::FontOptions (11.5f)).getTypefaceName(), plain.getTypefaceName());
}

TEST (UiKitDrawing, MeterLightsSegmentsOverMinus48To0dB)
{
    // The editor's IN meter: segments from x 70 with a pitch of 160 / 28, rows at y 44 and 54.
    const juce::Rectangle<float> area (24.0f, 30.0f, 220.0f, 44.0f);
    const float pitch = 160.0f / 28.0f;

    auto litCount = [&] (const juce::Image& image, int rowTop)
    {
        int lit = 0;
        for (int j = 0; j < 28; ++j)
            if (image.getPixelAt ((int) (70.0f + (float) j * pitch + 2.0f), rowTop + 3).getRed() > 0x60)
                ++lit;
        return lit;
    };

    const struct { float level; int lit; } cases[] = {
        { 1.0f, 28 }, { 2.0f, 28 }, { 0.5f, 24 }, { 0.1f, 16 }, { 0.01f, 5 }, { 0.004f, 0 }, { 0.0f, 0 }, { -1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // The right row gets the level and the left one silence, so a swapped row shows.
        auto image = blankImage (260, 90);
        {
            juce::Graphics g (image);
            drawMeter (g, area, "IN", 0.0f, c.level);
        }
        EXPECT_EQ (0, litCount (image, 44)) << "left row for " << c.level;
        EXPECT_EQ (c.lit, litCount (image, 54)) << "right level " << c.level;
    }

    // Segment colours do not depend on the level: first and last of a full row.
    auto full = blankImage (260, 90);
    {
        juce::Graphics g (full);
        drawMeter (g, area, "IN", 1.0f, 0.0f);
    }
    EXPECT_EQ (rampColour (0.3f), full.getPixelAt (72, 47));
    EXPECT_EQ (rampColour (0.3f + 0.7f * 27.0f / 27.0f), full.getPixelAt ((int) (70.0f + 27.0f * pitch + 2.0f), 47));
    EXPECT_EQ (juce::Colour (0xff1c0a0b), full.getPixelAt (72, 57));
}

TEST (UiKitDrawing, SectionFrameRingFollowsGlow)
{
    // The ring is a one-pixel stroke at 2.5 px inside the frame: on an integer frame it
    // covers exactly the pixel column x + 2.
    const juce::Rectangle<float> frame (20.0f, 40.0f, 200.0f, 120.0f);

    auto render = [&] (float glow)
    {
        auto image = blankImage (260, 200);
        juce::Graphics g (image);
        drawSectionFrame (g, frame, {}, glow);
        return image;
    };

    const auto dark = render (0.0f);
    const auto faint = render (0.2f);
    const auto lit = render (1.0f);
    const int x = 22, y = 100;

    EXPECT_EQ (dark.getPixelAt (x, y), faint.getPixelAt (x, y));

    // Solve the composite for the ring's alpha: lit = ring × a + body × (1 − a), per channel.
    const float body = (float) dark.getPixelAt (x, y).getPixelARGB().getRed();
    const float over = (float) lit.getPixelAt (x, y).getPixelARGB().getRed();
    const float ringAlpha = 255.0f * (over - body) / ((float) theme::accentRed.getRed() - body);
    EXPECT_NEAR (89.0f, ringAlpha, 2.0f);

    // Away from the ring the glow changes nothing.
    EXPECT_EQ (dark.getPixelAt (120, 100), lit.getPixelAt (120, 100));
}

TEST (UiKitDrawing, SectionFrameTitleOnlyWhenGiven)
{
    const juce::Rectangle<float> frame (20.0f, 40.0f, 200.0f, 120.0f);
    auto untitled = blankImage (260, 200);
    auto titled = blankImage (260, 200);
    {
        juce::Graphics g (untitled);
        drawSectionFrame (g, frame, {}, 0.5f);
    }
    {
        juce::Graphics g (titled);
        drawSectionFrame (g, frame, "SPACE", 0.5f);
    }

    auto anyInk = [] (const juce::Image& image, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    };

    // Title box 15..33 and underline 34..35.5 lie above the frame's rim at y 39.4.
    EXPECT_FALSE (anyInk (untitled, 0, 39));
    EXPECT_TRUE (anyInk (titled, 15, 33));

    // The underline starts in full accent red at x 22 and fades to the right.
    const auto start = titled.getPixelAt (22, 34);
    EXPECT_GT (start.getRed(), 200);
    EXPECT_LT (start.getGreen(), 40);
    EXPECT_GT (start.getAlpha(), 200);
}

TEST (UiKitDrawing, HeaderEmblemGlowAlphaFollowsGlow)
{
    // A flat area puts the glow's centre (199.5, 8.5), the middle of pixel (199, 8),
    // below the area, so no logo covers it.
    auto glowAlphaAt = [] (float glow)
    {
        auto image = blankImage (400, 20);
        juce::Graphics g (image);
        drawHeaderEmblem (g, { -0.5f, 0.0f, 400.0f, 5.0f }, glow);
        return (int) image.getPixelAt (199, 8).getAlpha();
    };

    EXPECT_NEAR (46, glowAlphaAt (0.0f), 1);
    EXPECT_NEAR (46, glowAlphaAt (0.1f), 1);
    EXPECT_NEAR (186, glowAlphaAt (1.0f), 1);
    EXPECT_NEAR (juce::roundToInt ((0.18f + 0.55f * 0.5f) * 255.0f), glowAlphaAt (0.55f), 1);
}

TEST (UiKitDrawing, QuietInputsLeaveNoTrace)
{
    // A glow line at alpha 0 draws nothing visible.
    auto line = blankImage (100, 10);
    {
        juce::Graphics g (line);
        drawGlowLine (g, 10.0f, 90.0f, 4.0f, 0.0f);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (0, line.getPixelAt (x, y).getAlpha()) << x << "," << y;

    // Without glow the veins are steady whatever the time.
    auto backgroundAt = [] (double t)
    {
        auto image = blankImage (240, 160);
        juce::Graphics g (image);
        drawBackground (g, image.getBounds().toFloat(), 0.0f, t);
        return image;
    };
    const auto first = backgroundAt (0.0);
    const auto later = backgroundAt (1.37);
    for (int y = 0; y < 160; y += 3)
        for (int x = 0; x < 240; x += 3)
            ASSERT_EQ (first.getPixelAt (x, y), later.getPixelAt (x, y)) << x << "," << y;
}

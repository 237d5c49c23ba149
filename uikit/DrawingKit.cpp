/*
 * Paints the editor's shared decorations into a caller's Graphics: metal and glow lines, the
 * background, the header emblem, section frames, stereo meters and knob captions. drawBackground
 * passes both stone and vein layers to drawImageResampledOnce, placed by fitToFill so each covers
 * the whole area, while the emblem draws the logo directly. easedGlow turns one glow value into
 * the strength of the emblem's light and of the frames' inner ring, each with its own threshold.
 * Section frames reuse drawMetalOutline for their rim, and all text goes through makeFont with
 * theme colours.
 */
#include "uikit/DrawingKit.h"

#include "uikit/ImageBank.h"
#include "uikit/ResampledImage.h"
#include "uikit/Theme.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
    // Smoothstep of the glow above a threshold: 0 at or below it, 1 at glow 1.
    float easedGlow (float glow, float threshold, float span)
    {
        // Dividing by span stretches threshold..1 onto 0..1 when span is 1 minus threshold, as
        // both callers pass it; for glow 0.55, threshold 0.1 and span 0.9, u is 0.5 and the
        // smoothstep returns 0.5.
        const float u = juce::jlimit (0.0f, 1.0f, (glow - threshold) / span);
        return u * u * (3.0f - 2.0f * u);
    }

    // The placement of drawImage with RectanglePlacement::fillDestination.
    juce::AffineTransform fitToFill (const juce::Image& image, juce::Rectangle<float> area)
    {
        // fillDestination keeps the image's aspect ratio and scales it until it covers the whole
        // area, so one dimension can overflow; the drawing call limits that overflow to the area.
        return juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
            .getTransformToFit (image.getBounds().toFloat(), area);
    }
}

void drawMetalOutline (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float thickness)
{
    juce::ColourGradient metal (juce::Colour (0xffd9d9dc), 0.0f, r.getY(),
                                juce::Colour (0xff3a3a3e), 0.0f, r.getBottom(), false);
    metal.addColour (0.18, juce::Colour (0xff77787c));
    metal.addColour (0.55, juce::Colour (0xff2a2a2d));
    metal.addColour (0.85, juce::Colour (0xff6d6e72));

    g.setGradientFill (metal);
    g.drawRoundedRectangle (r, cornerSize, thickness);
}

void drawGlowLine (juce::Graphics& g, float x1, float x2, float y, float alpha)
{
    juce::ColourGradient line (juce::Colours::transparentWhite, x1, y,
                               juce::Colours::transparentWhite, x2, y, false);
    line.addColour (0.5, juce::Colour (0xffbdbec2).withAlpha (alpha));
    line.addColour (0.2, juce::Colour (0xff6d6e72).withAlpha (0.8f * alpha));
    line.addColour (0.8, juce::Colour (0xff6d6e72).withAlpha (0.8f * alpha));

    g.setGradientFill (line);
    g.fillRect (x1, y, x2 - x1, 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.6f * alpha));
    g.fillRect (x1 + 0.1f * (x2 - x1), y + 1.0f, 0.8f * (x2 - x1), 1.0f);
}

void drawBackground (juce::Graphics& g, juce::Rectangle<float> area, float glow, double timeSeconds)
{
    g.fillAll (juce::Colours::black);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    // Both layers cover the area; they are resampled once per size and scale. The
    // stone is kept already laid over the black, as the two never change.
    const auto& stone = getEmbeddedImage (0);
    // The black backdrop matches the fill beneath it, so the kept stone pixels are opaque and copy
    // without blending.
    drawImageResampledOnce (g, stone, fitToFill (stone, area), area, juce::Colours::black);

    // The veil thins as glow rises, from alpha 0.62 at glow 0 to 0.44 at glow 1, letting more
    // stone show through.
    g.setColour (juce::Colours::black.withAlpha (0.62f - 0.18f * glow));
    g.fillRect (area);

    const auto flickerA = (float) std::sin (3.1 * timeSeconds);
    const auto flickerB = (float) std::sin (1.7 * timeSeconds + 0.5);
    // Worked: at glow 0 the veins sit at 0.1 opacity whatever the flicker; at glow 1 the factor
    // 0.85 + 0.15 × flicker spans 0.7..1.0, giving 0.604..0.82. The clamp keeps larger glow values
    // at full opacity.
    const float veins = 0.1f + (0.85f + 0.15f * flickerA * flickerB) * 0.72f * std::pow (glow, 1.4f);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, veins));
    const auto& veinImage = getEmbeddedImage (1);
    drawImageResampledOnce (g, veinImage, fitToFill (veinImage, area), area);
    g.setOpacity (1.0f);

    // The shade's gradient is anchored at the top of the context, not of the area.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80000000), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 110.0f, false));
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 110.0f);
}

void drawHeaderEmblem (juce::Graphics& g, juce::Rectangle<float> area, float glow)
{
    const float cx = area.getX() + area.getWidth() / 2.0f;
    const float cy = area.getY() + area.getHeight() / 2.0f + 6.0f;
    const float alpha = 0.18f + 0.55f * easedGlow (glow, 0.1f, 0.9f);

    {
        // A circle squashed vertically into a wide, flat ellipse of light.
        juce::Graphics::ScopedSaveState squashed (g);
        // Scaling about (cx, cy) squashes only vertically, so the 340-wide circle becomes an
        // ellipse about 122 tall around the same centre.
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.36f, cx, cy));
        g.setGradientFill (juce::ColourGradient (theme::accentRed.withAlpha (alpha), cx, cy,
                                                 juce::Colours::transparentBlack, cx + 170.0f, cy, true));
        g.fillEllipse (cx - 170.0f, cy - 170.0f, 340.0f, 340.0f);
    }

    g.setOpacity (1.0f);
    g.drawImage (getEmbeddedImage (4), area, juce::RectanglePlacement::centred);
}

void drawSectionFrame (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, float glow)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Offset 2 pixels down and 1 wider on each side, the shadow shows along the sides and ends 4
    // pixels below the box.
    g.fillRoundedRectangle ({ r.getX() - 1.0f, r.getY() + 2.0f,
                              juce::jmax (0.0f, r.getWidth() + 2.0f), juce::jmax (0.0f, r.getHeight() + 2.0f) },
                            8.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0141416), 0.0f, r.getY(),
                                             juce::Colour (0xf0080808), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 7.0f);

    // The inner ring stays off until glow passes 0.2; at glow 0.6 u is 0.5, the eased value 0.5,
    // and the ring's alpha 0.35 × 0.5 = 0.175.
    const float ring = easedGlow (glow, 0.2f, 0.8f);

    if (ring > 0.01f)
    {
        g.setColour (theme::accentRed.withAlpha (0.35f * ring));
        g.drawRoundedRectangle (r.reduced (2.5f), 5.5f, 1.0f);
    }

    drawMetalOutline (g, r, 7.0f, 1.2f);

    if (title.isEmpty())
        return;

    const auto font = makeFont (13.0f, true, 0.14f);
    g.setFont (font);
    g.setColour (theme::textColour);
    g.drawText (title, juce::Rectangle<float> (r.getX() + 2.0f, r.getY() - 25.0f, r.getWidth(), 18.0f),
                juce::Justification::centredLeft, true);

    // Measuring with the same font makes the underline follow the title's drawn width; the extra
    // 30 pixels let its fade run on past the text.
    const float titleWidth = juce::GlyphArrangement::getStringWidth (font, title);
    const float left = r.getX() + 2.0f;
    g.setGradientFill (juce::ColourGradient (theme::accentRed, left, 0.0f,
                                             theme::accentRed.withAlpha (0.0f), left + titleWidth + 30.0f, 0.0f, false));
    g.fillRect (left, r.getY() - 6.0f, titleWidth + 30.0f, 1.5f);
}

void drawMeter (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label,
                float leftLevel, float rightLevel)
{
    constexpr int segments = 28;

    g.setColour (theme::labelGrey);
    g.setFont (makeFont (11.5f, true, 0.1f));
    g.drawText (label, juce::Rectangle<float> (r.getX(), r.getY(), 46.0f, r.getHeight()),
                juce::Justification::centred, true);

    const float x0 = r.getX() + 46.0f;
    // Bars start after the 46-pixel label column and leave 14 pixels free at the right; the jmax
    // calls keep a narrow r from giving a negative width.
    const float barWidth = juce::jmax (0.0f, juce::jmax (0.0f, r.getRight() - x0) - 14.0f);
    const float pitch = barWidth / (float) segments;
    const float centreY = r.getY() + r.getHeight() / 2.0f;
    const float rowTops[2] = { centreY - 8.0f, centreY + 2.0f };
    const float levels[2] = { leftLevel, rightLevel };

    for (int channel = 0; channel < 2; ++channel)
    {
        // The scale spans -48..0 dB; anything at or below 1e-5 (and NaN) lights nothing.
        const float level = juce::jmax (1.0e-5f, levels[channel]);
        const float dB = juce::Decibels::gainToDecibels (level, -100.0f);
        const float fraction = juce::jlimit (0.0f, 1.0f, (dB + 48.0f) / 48.0f);
        // Worked: a level of 0.5 is about -6.02 dB, a fraction of 0.875, and 28 × 0.875 rounds to
        // 24 lit segments; a level of 1.0 or more lights all 28.
        const int lit = juce::roundToInt (fraction * (float) segments);

        for (int j = 0; j < segments; ++j)
        {
            // Lit segments step along the colour ramp from 0.3 at the first to 1.0 at the 28th,
            // since j / 27 reaches 1 at the last index.
            g.setColour (j < lit ? rampColour (0.3f + 0.7f * (float) j / 27.0f) : juce::Colour (0xff1c0a0b));
            g.fillRect (x0 + (float) j * pitch, rowTops[channel], pitch - 1.5f, 6.0f);
        }
    }
}

void drawSmallKnobCaption (juce::Graphics& g, juce::Point<float> centre, float radius,
                           const juce::String& caption, const juce::String& valueText, bool hovered)
{
    g.setColour (theme::labelGrey);
    g.setFont (makeFont (10.5f, true, 0.08f));
    // Both texts sit in 90-pixel boxes centred on the knob, the caption 6 pixels below its radius
    // and the value 13 pixels under the caption.
    g.drawText (caption, juce::Rectangle<float> (centre.x - 45.0f, centre.y + radius + 6.0f, 90.0f, 13.0f),
                juce::Justification::centred, true);

    g.setColour (hovered ? juce::Colours::white : theme::textColour.withAlpha (0.8f));
    g.setFont (makeFont (11.5f, false, 0.0f));
    g.drawText (valueText, juce::Rectangle<float> (centre.x - 45.0f, centre.y + radius + 19.0f, 90.0f, 14.0f),
                juce::Justification::centred, true);
}

#include "uikit/Look.h"

#include "uikit/ImageBank.h"
#include "uikit/Theme.h"

#include <cmath>

namespace suite
{
    namespace
    {
        void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to,
                        juce::Colour colour, float width, juce::PathStrokeType::EndCapStyle cap)
        {
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
            g.setColour (colour);
            g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, cap));
        }
    }

    void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                 float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                 juce::Slider& slider)
    {
        constexpr auto rounded = juce::PathStrokeType::rounded;
        constexpr auto butt = juce::PathStrokeType::butt;
        constexpr int arcSegments = 28;

        const float cx = (float) x + 0.5f * (float) width;
        const float cy = (float) y + 0.5f * (float) height;
        const float r0 = 0.5f * (float) juce::jmin (width, height);
        const float angle = (rotaryEndAngle - rotaryStartAngle) * sliderPos + rotaryStartAngle;

        const bool big = (bool) slider.getProperties().getWithDefault ("big", false);
        const float radius        = big ? (r0 - 5.0f) / 1.12f : r0 - 8.0f;
        const float arcRadius     = big ? 1.08f * radius : radius + 4.0f;
        const float arcWidth      = big ? 3.4f : 2.6f;
        const float pointerStart  = big ? 0.08f * radius : 0.12f * radius;
        const float pointerEnd    = big ? 0.34f * radius : 0.46f * radius;
        const float pointerWidth  = big ? juce::jmax (0.05f * radius, 2.0f) : juce::jmax (0.09f * radius, 2.0f);
        const bool hovered = slider.isMouseOverOrDragging();

        // Track over the whole rotary range: a dark halo under a dark red groove.
        strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle, juce::Colour (0xb2000000), arcWidth + 2.0f, rounded);
        strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle, juce::Colour (0xff2c0c0e), arcWidth, rounded);

        // Value arc from the start of the range to the current angle, brightening
        // along the arc and with the value.
        if (std::abs (angle - rotaryStartAngle) > 0.01f)
        {
            const float intensity = juce::jlimit (0.0f, 1.0f, sliderPos);
            const float sweep = angle - rotaryStartAngle;

            strokeArc (g, cx, cy, arcRadius, juce::jmin (angle, rotaryStartAngle), juce::jmax (angle, rotaryStartAngle),
                       rampColour (0.55f + 0.45f * intensity).withAlpha (0.16f + 0.16f * intensity),
                       3.4f * arcWidth, rounded);

            for (int k = 1; k <= arcSegments; ++k)
            {
                const float a = (float) (k - 1) * sweep / (float) arcSegments + rotaryStartAngle;
                const float b = (float) k * sweep / (float) arcSegments + rotaryStartAngle;
                const float shade = juce::jlimit (0.0f, 1.0f, (0.2f + 0.8f * (float) k / (float) arcSegments)
                                                                  * (0.4f + 0.7f * intensity));
                strokeArc (g, cx, cy, arcRadius, juce::jmin (a, b), juce::jmax (a, b), rampColour (shade),
                           arcWidth, k == arcSegments ? rounded : butt);
            }
        }

        // Drop shadow, a little below the knob.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xb2000000), cx, cy + 0.15f * radius,
                                                 juce::Colours::transparentBlack, cx, cy + 1.15f * radius, true));
        g.fillEllipse (cx - 1.15f * radius, cy + 0.12f * radius - 1.15f * radius, 2.3f * radius, 2.3f * radius);

        // The face, scaled to a square of side 2R and turned so that it stands
        // upright in the middle of the range.
        const auto& face = getEmbeddedImage (big ? 2 : 3);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        if (face.isValid())
        {
            const float faceWidth = (float) face.getWidth();
            const float faceHeight = (float) face.getHeight();
            const float scale = (radius + radius) / faceWidth;
            const auto transform = juce::AffineTransform::translation (-faceWidth / 2.0f, -faceHeight / 2.0f)
                                       .scaled (scale)
                                       .rotated (angle - (rotaryStartAngle + rotaryEndAngle) * 0.5f)
                                       .translated (cx, cy);
            g.drawImageTransformed (face, transform);
        }

        if (hovered)
        {
            g.setColour (juce::Colour (0x0fffffff));
            g.fillEllipse (cx - 1.1f * pointerEnd, cy - 1.1f * pointerEnd, 2.2f * pointerEnd, 2.2f * pointerEnd);
        }

        const float sine = std::sin (angle);
        const float cosine = std::cos (angle);
        juce::Path pointer;
        pointer.startNewSubPath (cx + sine * pointerStart, cy - cosine * pointerStart);
        pointer.lineTo (cx + sine * pointerEnd, cy - cosine * pointerEnd);

        g.setColour (theme::accentRed.withAlpha (hovered ? 0.75f : 0.5f));
        g.strokePath (pointer, juce::PathStrokeType (2.6f * pointerWidth, juce::PathStrokeType::curved, rounded));
        g.setColour (juce::Colours::white);
        g.strokePath (pointer, juce::PathStrokeType (pointerWidth, juce::PathStrokeType::curved, rounded));
    }
}

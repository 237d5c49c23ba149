/*
 * Draws rotary sliders for a LookAndFeel. measureKnob turns the slider's box, position and style
 * into radii, widths and an angle. findOrMakeStrokes flattens the track, value arc and pointer
 * strokes into outlines once per StrokeKey, keeps up to 32 such sets and evicts the least recently
 * used. drawRotarySlider fills those outlines in the order they were built, drawing the shadow,
 * bitmap face and hover disc between them. The reference findOrMakeStrokes returns lives in a
 * vector and holds only until the next call.
 */
#include "uikit/Look.h"

#include "uikit/ImageBank.h"
#include "uikit/Theme.h"

#include <algorithm>
#include <cmath>

namespace suite
{
    namespace
    {
        constexpr auto rounded = juce::PathStrokeType::rounded;
        constexpr auto butt = juce::PathStrokeType::butt;
        constexpr int arcSegments = 28;
        // Enough for every knob on screen and a few values of the one being turned.
        constexpr size_t maxCachedKnobs = 32;

        // The sizes of a knob's parts in its box.
        struct KnobGeometry
        {
            float cx, cy, radius, arcRadius, arcWidth, pointerStart, pointerEnd, pointerWidth, angle;
        };

        KnobGeometry measureKnob (int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle, bool big)
        {
            KnobGeometry k {};
            k.cx = (float) x + 0.5f * (float) width;
            k.cy = (float) y + 0.5f * (float) height;
            const float r0 = 0.5f * (float) juce::jmin (width, height);
            k.angle = (rotaryEndAngle - rotaryStartAngle) * sliderPos + rotaryStartAngle;

            // Worked for a 100 × 100 box: the big style gives radius (50 − 5) / 1.12 ≈ 40.2 and
            // arc radius ≈ 43.4; the small style gives radius 42 and arc radius 46.
            k.radius        = big ? (r0 - 5.0f) / 1.12f : r0 - 8.0f;
            k.arcRadius     = big ? 1.08f * k.radius : k.radius + 4.0f;
            k.arcWidth      = big ? 3.4f : 2.6f;
            k.pointerStart  = big ? 0.08f * k.radius : 0.12f * k.radius;
            k.pointerEnd    = big ? 0.34f * k.radius : 0.46f * k.radius;
            k.pointerWidth  = big ? juce::jmax (0.05f * k.radius, 2.0f) : juce::jmax (0.09f * k.radius, 2.0f);
            return k;
        }

        bool showsValueArc (const KnobGeometry& k, float rotaryStartAngle)
        {
            // At the very start of the range the value arc is left out; the builder and the
            // painter both ask this same test, so their outline counts agree.
            return std::abs (k.angle - rotaryStartAngle) > 0.01f;
        }

        // The outline that stroking the path draws, flattened as finely as a
        // stroke drawn at this pixel scale is.
        juce::Path strokeOutline (const juce::Path& path, const juce::PathStrokeType& stroke, float pixelScale)
        {
            juce::Path outline;
            stroke.createStrokedPath (outline, path, {}, pixelScale);
            return outline;
        }

        juce::Path arcOutline (const KnobGeometry& k, float from, float to, float width,
                               juce::PathStrokeType::EndCapStyle cap, float pixelScale)
        {
            juce::Path arc;
            arc.addCentredArc (k.cx, k.cy, k.arcRadius, k.arcRadius, 0.0f, from, to, true);
            return strokeOutline (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, cap), pixelScale);
        }

        void fillOutline (juce::Graphics& g, const juce::Path& outline, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillPath (outline);
        }
    }

    bool Look::StrokeKey::operator== (const StrokeKey& other) const noexcept
    {
        // Floats are compared exactly, so any change in value or scale, however small, makes a new
        // entry; dragging a knob adds one per position, and eviction caps how many stay.
        return x == other.x && y == other.y && width == other.width && height == other.height
            && juce::exactlyEqual (sliderPos, other.sliderPos) && juce::exactlyEqual (startAngle, other.startAngle)
            && juce::exactlyEqual (endAngle, other.endAngle) && juce::exactlyEqual (pixelScale, other.pixelScale)
            && big == other.big;
    }

    const Look::KnobStrokes& Look::findOrMakeStrokes (const StrokeKey& key)
    {
        for (auto& entry : strokeCache)
        {
            if (entry.key == key)
            {
                // A fresh counter value marks this entry as the most recently used, which protects
                // it from eviction.
                entry.lastUse = ++useCounter;
                return entry;
            }
        }

        // When the cache is full, the entry with the smallest lastUse, the one used longest ago,
        // is erased before the new one is added.
        if (strokeCache.size() >= maxCachedKnobs)
            strokeCache.erase (std::min_element (strokeCache.begin(), strokeCache.end(),
                                                 [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));

        const auto k = measureKnob (key.x, key.y, key.width, key.height, key.sliderPos, key.startAngle, key.endAngle, key.big);
        const auto scale = key.pixelScale;

        KnobStrokes entry;
        entry.key = key;
        entry.lastUse = ++useCounter;
        auto& out = entry.outlines;

        // Track over the whole rotary range: a dark halo under a dark red groove.
        out.push_back (arcOutline (k, key.startAngle, key.endAngle, k.arcWidth + 2.0f, rounded, scale));
        out.push_back (arcOutline (k, key.startAngle, key.endAngle, k.arcWidth, rounded, scale));

        // Value arc from the start of the range to the current angle: a glow, then
        // the segments.
        if (showsValueArc (k, key.startAngle))
        {
            // sweep is negative when the angle lies before the start, so the jmin and jmax calls
            // hand addCentredArc its ends in increasing order.
            const float sweep = k.angle - key.startAngle;
            out.push_back (arcOutline (k, juce::jmin (k.angle, key.startAngle), juce::jmax (k.angle, key.startAngle),
                                       3.4f * k.arcWidth, rounded, scale));

            for (int n = 1; n <= arcSegments; ++n)
            {
                // Worked: for a sweep of 2.8 the n-th segment covers start + 0.1(n − 1) to start +
                // 0.1n. Only the last one gets a round cap; butt ends let the others meet without
                // overlapping.
                const float a = (float) (n - 1) * sweep / (float) arcSegments + key.startAngle;
                const float b = (float) n * sweep / (float) arcSegments + key.startAngle;
                out.push_back (arcOutline (k, juce::jmin (a, b), juce::jmax (a, b), k.arcWidth,
                                           n == arcSegments ? rounded : butt, scale));
            }
        }

        const float sine = std::sin (k.angle);
        const float cosine = std::cos (k.angle);
        juce::Path pointer;
        // Angles run clockwise from twelve o'clock, so x grows with the sine and y falls with the
        // cosine along the pointer's radius.
        pointer.startNewSubPath (k.cx + sine * k.pointerStart, k.cy - cosine * k.pointerStart);
        pointer.lineTo (k.cx + sine * k.pointerEnd, k.cy - cosine * k.pointerEnd);
        // The wider stroke, 2.6 times the pointer width, becomes the red halo filled under the
        // white pointer.
        out.push_back (strokeOutline (pointer, juce::PathStrokeType (2.6f * k.pointerWidth, juce::PathStrokeType::curved, rounded), scale));
        out.push_back (strokeOutline (pointer, juce::PathStrokeType (k.pointerWidth, juce::PathStrokeType::curved, rounded), scale));

        strokeCache.push_back (std::move (entry));
        return strokeCache.back();
    }

    void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                 float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                 juce::Slider& slider)
    {
        const bool big = (bool) slider.getProperties().getWithDefault ("big", false);
        const auto k = measureKnob (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, big);
        const float cx = k.cx, cy = k.cy, radius = k.radius, angle = k.angle, pointerEnd = k.pointerEnd;
        const bool hovered = slider.isMouseOverOrDragging();

        const StrokeKey key { x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                              g.getInternalContext().getPhysicalPixelScaleFactor(), big };
        const auto& outlines = findOrMakeStrokes (key).outlines;
        size_t next = 0;

        fillOutline (g, outlines[next++], juce::Colour (0xb2000000));
        fillOutline (g, outlines[next++], juce::Colour (0xff2c0c0e));

        // The value arc brightens along the arc and with the value.
        if (showsValueArc (k, rotaryStartAngle))
        {
            const float intensity = juce::jlimit (0.0f, 1.0f, sliderPos);

            fillOutline (g, outlines[next++], rampColour (0.55f + 0.45f * intensity).withAlpha (0.16f + 0.16f * intensity));

            for (int n = 1; n <= arcSegments; ++n)
            {
                // Worked: at intensity 1 the shade runs from about 0.229 × 1.1 ≈ 0.25 at the first
                // segment to 1.1 at the last, clamped to 1; at intensity 0 it tops out at 0.4.
                const float shade = juce::jlimit (0.0f, 1.0f, (0.2f + 0.8f * (float) n / (float) arcSegments)
                                                                  * (0.4f + 0.7f * intensity));
                fillOutline (g, outlines[next++], rampColour (shade));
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
            // Scaling by 2R over the image's width makes the face 2R wide; a non-square image
            // keeps its aspect, so its height becomes 2R × height / width.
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

        // The pointer outlines come after the face so the pointer draws over it; by now next has
        // passed any value-arc entries and points at the pointer halo.
        fillOutline (g, outlines[next++], theme::accentRed.withAlpha (hovered ? 0.75f : 0.5f));
        fillOutline (g, outlines[next], juce::Colours::white);
    }
}

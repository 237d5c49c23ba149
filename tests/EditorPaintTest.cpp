// The editor's paint saves work: the background leaves out the visualiser band,
// whose opaque fill covers it anyway, and the band's glow and side shading are
// filled only where their gradients are not transparent. Neither may show: the paint
// must still cover every pixel, and a gradient cut short must already be transparent
// where the fill stops.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/EditorTestSupport.h"

using Probe = VerbEditorProbe;

namespace
{
// An editor with sound through its processor, so that meters, spectrum and embers
// have something to show.
struct AnimatedEditor
{
    AnimatedEditor()
    {
        processor.uiScale = 1.0f;
        processor.prepareToPlay (48000.0, 400);
        editor = std::make_unique<VerbEditor> (processor);

        juce::Random random (5);
        for (int tick = 0; tick < 20; ++tick)
        {
            for (int block = 0; block < 4; ++block)
                editortest::processNoise (processor, random, 400, 0.6f);
            editor->timerCallback();
        }
    }

    VerbProcessor processor;
    std::unique_ptr<VerbEditor> editor;
};

// The software renderer, noting every rectangle filled with a gradient together with
// the gradient and the clip bounds at that moment (all in the caller's coordinates).
struct GradientFillRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    struct Fill
    {
        juce::FillType fill;
        juce::Rectangle<float> area;
        juce::Rectangle<int> clip;
    };

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        note (r.toFloat());
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        note (r);
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void note (juce::Rectangle<float> r)
    {
        if (stack->fillType.isGradient())
            fills.push_back ({ stack->fillType, r, getClipBounds() });
    }

    std::vector<Fill> fills;
};

// The gradient's colour at a point, as the renderer reads it: the position along
// the gradient, clamped to its ends.
juce::Colour gradientColourAt (const juce::FillType& fill, juce::Point<float> point)
{
    const auto& gradient = *fill.gradient;
    const auto p = point.transformedBy (fill.transform.inverted());
    const auto axis = gradient.point2 - gradient.point1;
    const auto offset = p - gradient.point1;
    const auto position = gradient.isRadial ? offset.getDistanceFromOrigin() / axis.getDistanceFromOrigin()
                                            : offset.getDotProduct (axis) / axis.getDotProduct (axis);
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) position));
}
} // namespace

TEST (EditorPaint, CoversEveryPixelAtEveryScale)
{
    AnimatedEditor fixture;
    auto& editor = *fixture.editor;
    auto& state = Probe::visualiser (editor);
    ASSERT_FALSE (state.particleField.particles.empty());
    state.glow = 0.7f;

    for (const auto uiScale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (uiScale);
        fixture.processor.uiScale = uiScale;
        editor.applyUiSettings();

        // A pixel that the paint leaves uncovered, or covers only in part, keeps some
        // of the colour beneath and so differs between the two.
        const auto paintOver = [&] (juce::Colour under)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (960.0f * uiScale), juce::roundToInt (640.0f * uiScale), false);
            image.clear (image.getBounds(), under);
            juce::Graphics g (image);
            g.addTransform (editor.getTransform());
            editor.paint (g);
            return image;
        };

        const auto overGreen = paintOver (juce::Colour (0xff20e040));
        const auto overWhite = paintOver (juce::Colours::white);

        const juce::Image::BitmapData a (overGreen, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (overWhite, juce::Image::BitmapData::readOnly);
        int differing = 0;
        juce::Point<int> first;
        for (int y = 0; y < a.height; ++y)
        {
            if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)) == 0)
                continue;

            for (int x = 0; x < a.width; ++x)
                if (a.getPixelColour (x, y) != b.getPixelColour (x, y) && differing++ == 0)
                    first = { x, y };
        }
        EXPECT_EQ (differing, 0) << "pixels show what lies beneath the editor, the first at " << first.toString();
    }
}

TEST (EditorPaint, GradientFillsCutShortAreTransparentWhereTheyStop)
{
    AnimatedEditor fixture;
    auto& editor = *fixture.editor;
    const auto band = visualiserArea.toNearestInt();

    // The glow's radius grows with the glow, so its fill does too.
    for (const auto glow : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (glow);
        Probe::visualiser (editor).glow = glow;

        juce::Image image (juce::Image::ARGB, 960, 640, true);
        GradientFillRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            editor.paint (g);
        }

        // The fills inside the band's clip whose rectangle stops short of the band:
        // along each edge that lies inside the band the gradient must be transparent,
        // or the fill's end would show as a hard edge.
        int edgesChecked = 0;
        for (const auto& fill : recorder.fills)
        {
            if (fill.clip != band)
                continue;

            const auto r = fill.area;
            const auto inside = r.getIntersection (band.toFloat());
            const auto checkEdge = [&] (juce::Point<float> from, juce::Point<float> to)
            {
                ++edgesChecked;
                const auto steps = juce::roundToInt (2.0f * from.getDistanceFrom (to));
                for (int i = 0; i <= steps; ++i)
                {
                    const auto point = from + (to - from) * ((float) i / (float) juce::jmax (1, steps));
                    const auto colour = gradientColourAt (fill.fill, point);
                    if (colour.getAlpha() != 0)
                    {
                        ADD_FAILURE() << "the gradient filled into " << r.toString() << " has alpha "
                                      << (int) colour.getAlpha() << " at " << point.toString() << ", where the fill stops";
                        return;
                    }
                }
            };

            if (r.getX() > (float) band.getX())
                checkEdge (inside.getTopLeft(), inside.getBottomLeft());
            if (r.getRight() < (float) band.getRight())
                checkEdge (inside.getTopRight(), inside.getBottomRight());
            if (r.getY() > (float) band.getY())
                checkEdge (inside.getTopLeft(), inside.getTopRight());
            if (r.getBottom() < (float) band.getBottom())
                checkEdge (inside.getBottomLeft(), inside.getBottomRight());
        }

        // At least the glow and the side shades stop short of the band's edges.
        EXPECT_GT (edgesChecked, 0) << "no gradient fill stops short inside the band";
    }
}

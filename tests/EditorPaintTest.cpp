// The editor's paint saves work: the background leaves out the visualiser band,
// whose opaque fill covers it anyway, and the band's glow and side shading are
// filled only where their gradients are not transparent. None of that may show:
// at every window scale the picture must be the one that the plain drawing,
// written out step by step below, gives.

#include <gtest/gtest.h>

#include <cstring>

#include "editor/Sketches.h"
#include "support/EditorTestSupport.h"
#include "uikit/DrawingKit.h"
#include "uikit/ResampledImage.h"
#include "uikit/Theme.h"

using Probe = VerbEditorProbe;

namespace
{
// The visualiser band with every layer filled over the whole band. The backdrop is
// drawn through the resampling cache, as the editor draws it; that cache has a
// test of its own.
void drawPlainVisualiser (juce::Graphics& g, const VisualiserState& state)
{
    const auto band = visualiserArea;
    const auto glow = state.glow;

    g.setColour (juce::Colours::black);
    g.fillRect (band);

    g.saveState();
    g.reduceClipRegion (band.toNearestInt());
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const float glowX = band.getX() + 0.5f * band.getWidth();
    const float glowY = band.getY() + 0.62f * band.getHeight();
    const auto& hall = VisualiserState::getVisualiserImage();
    const float scale = band.getWidth() / (float) hall.getWidth();
    g.setOpacity (0.38f + 0.62f * glow);
    drawImageResampledOnce (g, hall,
                            juce::AffineTransform::scale (scale)
                                .translated (band.getX(), glowY - 0.7169345f * (float) hall.getHeight() * scale),
                            band);
    g.setOpacity (1.0f);

    g.setGradientFill (juce::ColourGradient (theme::accentRed.withAlpha (0.05f + 0.3f * glow), glowX, glowY,
                                             juce::Colours::transparentBlack, glowX + 260.0f + 160.0f * glow, glowY,
                                             true));
    g.fillRect (band);

    juce::ColourGradient sides (juce::Colour (0xbf000000), band.getX(), 0.0f,
                                juce::Colour (0xbf000000), band.getRight(), 0.0f, false);
    sides.addColour (0.18, juce::Colours::transparentBlack);
    sides.addColour (0.82, juce::Colours::transparentBlack);
    g.setGradientFill (sides);
    g.fillRect (band);

    state.analyser->draw (g, band.reduced (0.0f, 8.0f));
    state.particleField.draw (g);
    g.restoreState();

    drawGlowLine (g, 0.0f, band.getWidth(), band.getY(), 1.0f);
    drawGlowLine (g, 0.0f, band.getWidth(), band.getBottom() - 1.0f, 1.0f);
}

// The editor's own layer: background, header, meters, divider, visualiser,
// sketches and knob texts, each over the whole of its area.
void drawPlainEditor (juce::Graphics& g, VerbEditor& editor)
{
    const auto& state = Probe::visualiser (editor);
    const auto glow = state.glow;

    drawBackground (g, editor.getLocalBounds().toFloat(), glow, state.animationTime);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawHeaderEmblem (g, logoArea, glow);

    juce::Path caret;
    caret.addTriangle (475.0f, 92.5f, 485.0f, 92.5f, 480.0f, 98.0f);
    g.setColour (Probe::logoButton (editor).hovered ? theme::accentRed : theme::frameGrey.brighter (0.3f));
    g.fillPath (caret);

    const juce::Rectangle<float> inMeter (24.0f, 30.0f, 220.0f, 44.0f), outMeter (716.0f, 30.0f, 220.0f, 44.0f);
    drawSectionFrame (g, inMeter, {}, 0.0f);
    drawSectionFrame (g, outMeter, {}, 0.0f);
    drawMeter (g, inMeter, "IN", state.inputMeter[0], state.inputMeter[1]);
    drawMeter (g, outMeter, "OUT", state.outputMeter[0], state.outputMeter[1]);
    drawGlowLine (g, 30.0f, 930.0f, 106.0f, 0.7f);

    drawPlainVisualiser (g, state);

    drawSectionFrame (g, { 24.0f, 414.0f, 300.0f, 202.0f }, "SPACE", glow);
    drawSectionFrame (g, { 636.0f, 414.0f, 300.0f, 202.0f }, "TONE", glow);
    sketches::drawSpaceDisplay (g, { 34.0f, 426.0f, 280.0f, 88.0f }, editor.getParameterValue ("predelay"),
                                editor.getParameterValue ("decay"), editor.getParameterValue ("size"),
                                editor.getParameterValue ("early"));
    sketches::drawToneDisplay (g, { 646.0f, 426.0f, 280.0f, 88.0f }, editor.getParameterValue ("lowcut"),
                               editor.getParameterValue ("highcut"));

    for (const auto& knob : Probe::knobs (editor))
    {
        const auto r = knob.radius;

        if (knob.big)
        {
            g.setColour (theme::textColour);
            g.setFont (makeFont (r > 40.0f ? 16.0f : 13.0f, true, 0.16f));
            g.drawText (knob.caption, juce::Rectangle<float> (knob.cx - 110.0f, knob.cy - r * 1.12f - 22.0f - 12.0f, 220.0f, 24.0f),
                        juce::Justification::centred, true);
            g.setFont (makeFont (r > 40.0f ? 16.0f : 13.5f, false, 0.0f));
            g.drawText (editor.formatKnobValue (knob.paramId),
                        juce::Rectangle<float> (knob.cx - 70.0f, knob.cy + r * 1.12f + 18.0f - 10.0f, 140.0f, 20.0f),
                        juce::Justification::centred, true);
        }
        else
        {
            drawSmallKnobCaption (g, { knob.cx, knob.cy }, r, knob.caption, editor.formatKnobValue (knob.paramId),
                                  knob.slider.isMouseOverOrDragging (false));
        }
    }
}
} // namespace

TEST (EditorPaint, ShortcutsDrawWhatThePlainDrawingDraws)
{
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.prepareToPlay (48000.0, 400);
    VerbEditor editor (processor);

    // Sound through the processor, so meters, spectrum and embers have something
    // to show, then a glow that reaches well into the band.
    juce::Random random (5);
    for (int tick = 0; tick < 20; ++tick)
    {
        for (int block = 0; block < 4; ++block)
            editortest::processNoise (processor, random, 400, 0.6f);
        editor.timerCallback();
    }
    auto& state = Probe::visualiser (editor);
    ASSERT_FALSE (state.particleField.particles.empty());
    state.glow = 0.7f;

    for (const auto uiScale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (uiScale);
        processor.uiScale = uiScale;
        editor.applyUiSettings();

        // Over an opaque colour that the editor never draws, so a pixel left out
        // shows as well as one drawn differently.
        const auto render = [&] (bool plain)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (960.0f * uiScale), juce::roundToInt (640.0f * uiScale), false);
            image.clear (image.getBounds(), juce::Colour (0xff20e040));
            juce::Graphics g (image);
            g.addTransform (editor.getTransform());
            if (plain)
                drawPlainEditor (g, editor);
            else
                editor.paint (g);
            return image;
        };

        const auto painted = render (false);
        const auto reference = render (true);

        const juce::Image::BitmapData a (painted, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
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
        EXPECT_EQ (differing, 0) << "pixels differ, the first at " << first.toString();
    }
}

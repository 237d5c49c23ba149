#include "editor/VisualiserState.h"

#include "processor/Parameters.h"

#include <algorithm>
#include <cmath>

#include "BinaryData.h"
#include "processor/VerbProcessor.h"
#include "uikit/DrawingKit.h"
#include "uikit/ResampledImage.h"
#include "uikit/Theme.h"

void VisualiserState::createAnalyser (VerbProcessor& processor)
{
    analyser = std::make_unique<SpectrumAnalyser> (processor);
}

void VisualiserState::smoothMeter (float& meter, float peak) noexcept
{
    meter = peak > meter ? peak : 0.12f * peak + 0.88f * meter;
}

void VisualiserState::advanceAnimation (VerbProcessor& processor, float dt)
{
    animationTime += (double) dt;

    // The glow jumps halfway up at once and falls with the reverb's decay time.
    const float level = analyser->update();
    float coefficient = 0.5f;
    if (! (level > glow))
    {
        const float decay = readParameter (processor.apvts, params::decay.id);
        coefficient = 1.0f - std::exp (-dt * 2.5f / std::max (decay, 0.2f));
    }
    glow += (level - glow) * coefficient;

    // About glow x 26 embers a second, born in the lower middle of the band.
    const auto spawnArea = visualiserArea.reduced (40.0f, 30.0f).withTrimmedTop (60.0f);
    for (float n = glow * 26.0f * dt; n > 0.0f; n -= 1.0f)
    {
        const float r = particleField.random.nextFloat();
        if (n > r)
            particleField.spawn (spawnArea, 14.0f, 0.9f);
    }
    particleField.move (dt, visualiserArea.getY() + 6.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        smoothMeter (inputMeter[ch], processor.inputPeak[(size_t) ch].load());
        smoothMeter (outputMeter[ch], processor.outputPeak[(size_t) ch].load());
    }
}

const juce::Image& VisualiserState::getVisualiserImage()
{
    static const juce::Image image = juce::ImageCache::getFromMemory (BinaryData::nave_png, BinaryData::nave_pngSize);
    return image;
}

void VisualiserState::drawVisualiser (juce::Graphics& g) const
{
    const auto band = visualiserArea;

    g.setColour (juce::Colours::black);
    g.fillRect (band);

    g.saveState();
    g.reduceClipRegion (juce::Rectangle<int> (juce::roundToInt (band.getX()), juce::roundToInt (band.getY()),
                                              juce::roundToInt (band.getWidth()), juce::roundToInt (band.getHeight())));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The hall fills the band's width; its vanishing point (at 0.7169345 of the
    // picture's height) sits on the centre of the glow. It brightens with the glow.
    const float glowY = band.getY() + 0.62f * band.getHeight();
    const auto& image = getVisualiserImage();
    if (image.isValid())
    {
        const float scale = band.getWidth() / (float) image.getWidth();
        g.setOpacity (0.38f + 0.62f * glow);
        // Resampled once per window scale; the band's clip keeps only what lies in it.
        drawImageResampledOnce (g, image,
                                juce::AffineTransform::scale (scale)
                                    .translated (band.getX(), glowY - 0.7169345f * (float) image.getHeight() * scale),
                                band);
        g.setOpacity (1.0f);
    }

    // Both gradients end in transparent black, which leaves a pixel as it was, so
    // only the parts of the band they can change are filled.
    const float glowX = band.getX() + 0.5f * band.getWidth();
    const float glowRadius = 260.0f + 160.0f * glow;
    g.setGradientFill (juce::ColourGradient (theme::accentRed.withAlpha (0.05f + 0.3f * glow), glowX, glowY,
                                             juce::Colours::transparentBlack, glowX + glowRadius, glowY,
                                             true));
    g.fillRect (band.getIntersection ({ glowX - glowRadius - 2.0f, glowY - glowRadius - 2.0f,
                                        2.0f * glowRadius + 4.0f, 2.0f * glowRadius + 4.0f }));

    const auto edgeShade = juce::Colour (0xbf000000);
    juce::ColourGradient sides (edgeShade, band.getX(), 0.0f, edgeShade, band.getX() + band.getWidth(), 0.0f, false);
    sides.addColour (0.18, juce::Colours::transparentBlack);
    sides.addColour (0.82, juce::Colours::transparentBlack);
    g.setGradientFill (sides);
    g.fillRect (band.withWidth (0.18f * band.getWidth() + 2.0f));
    g.fillRect (band.withLeft (band.getX() + 0.82f * band.getWidth() - 2.0f));

    analyser->draw (g, band.reduced (0.0f, 8.0f));
    particleField.draw (g);
    g.restoreState();

    drawGlowLine (g, 0.0f, band.getWidth(), band.getY(), 1.0f);
    drawGlowLine (g, 0.0f, band.getWidth(), band.getY() + band.getHeight() - 1.0f, 1.0f);
}

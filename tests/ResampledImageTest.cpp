/*
 * Checks drawImageResampledOnce against drawing the same image directly with a transform. One test
 * compares it with drawImageTransformed under several graphics scales and an opacity, allowing two
 * levels per channel. The other checks that passing a backdrop colour gives exactly the pixels of
 * a fill followed by a plain call. Each check renders the kept version twice, so both the call
 * that resamples and the later one that reuses the result are compared.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/ResampledImage.h"

namespace
{
juce::Image makeArtwork()
{
    juce::Image image (juce::Image::ARGB, 301, 203, true);
    juce::Random random (11);

    // Random red, green and blue that follow position, and alpha from 40 to 255, so every pixel
    // has some coverage.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) (x % 256),
                                                  (juce::uint8) (y % 256), (juce::uint8) (40 + random.nextInt (216))));
    return image;
}

// Largest absolute difference of any colour channel over a's pixels; b must be at least as large.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    }

    return largest;
}
} // namespace

// The kept pixels must look like the direct draw, at every window scale, with
// placements that fall between pixels, under an opacity, and again when the
// second call copies what the first resampled.
TEST (ResampledImage, DrawsWhatTheDirectDrawDrawsAtEveryScale)
{
    const auto artwork = makeArtwork();
    const juce::Rectangle<float> area (3.0f, 2.0f, 160.0f, 90.0f);
    // fillDestination scales the artwork to cover the whole area, cropping whatever overhangs.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                               .getTransformToFit (artwork.getBounds().toFloat(), area);

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // At scale 1.5 the area's corner lands at 4.5, 3, between device pixels.
        const auto width = juce::roundToInt (170.0f * scale);
        const auto height = juce::roundToInt (100.0f * scale);

        const auto render = [&] (bool kept)
        {
            juce::Image canvas (juce::Image::ARGB, width, height, false);
            canvas.clear (canvas.getBounds(), juce::Colour (0xff203040));
            juce::Graphics g (canvas);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setOpacity (0.6f);

            if (kept)
            {
                drawImageResampledOnce (g, artwork, placement, area);
            }
            else
            {
                // The reference draw is clipped to the whole-pixel rectangle around the area.
                g.reduceClipRegion (area.getSmallestIntegerContainer());
                g.drawImageTransformed (artwork, placement, false);
            }

            return canvas;
        };

        const auto direct = render (false);
        // Two levels of tolerance allow for rounding that differs between the two drawing paths.
        EXPECT_LE (largestDifference (direct, render (true)), 2);
        EXPECT_LE (largestDifference (direct, render (true)), 2);
    }
}

// Kept over an opaque backdrop that fills the area, the pixels must be exactly
// those that a fill and then the image kept alone leave, whether the layer is made
// by this call or copied from before.
TEST (ResampledImage, OverABackdropDrawsExactlyTheFillAndTheDirectDraw)
{
    const auto artwork = makeArtwork();
    const juce::Rectangle<float> area (2.0f, 2.0f, 160.0f, 90.0f);
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                               .getTransformToFit (artwork.getBounds().toFloat(), area);

    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);

        const auto render = [&] (bool overBackdrop)
        {
            juce::Image canvas (juce::Image::ARGB, juce::roundToInt (170.0f * scale), juce::roundToInt (100.0f * scale), false);
            canvas.clear (canvas.getBounds(), juce::Colour (0xff203040));
            juce::Graphics g (canvas);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // The area lies on whole units, so this clip matches it exactly.
            g.reduceClipRegion (area.toNearestInt());

            if (overBackdrop)
            {
                drawImageResampledOnce (g, artwork, placement, area, juce::Colours::black);
            }
            else
            {
                g.fillAll (juce::Colours::black);
                drawImageResampledOnce (g, artwork, placement, area);
            }

            return canvas;
        };

        const auto alone = render (false);
        EXPECT_EQ (0, largestDifference (alone, render (true)));
        EXPECT_EQ (0, largestDifference (alone, render (true)));
    }
}

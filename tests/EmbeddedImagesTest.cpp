// The embedded artwork decodes with the sizes and pixel formats that the drawing
// code relies on. A missing, renamed or damaged image decodes to a null image,
// which every draw skips without a word, so only this test notices it.

#include <gtest/gtest.h>

#include "editor/VisualiserState.h"
#include "uikit/ImageBank.h"

TEST (EmbeddedImages, DecodeWithTheirSizesFormatsAndOpacity)
{
    // Opaque: every pixel has full alpha (the stone lies under everything; the hall
    // has no alpha channel). The other images need their transparency.
    const struct { const char* name; const juce::Image& image; int width, height; juce::Image::PixelFormat format; bool opaque; } cases[] = {
        { "bg-stone", getEmbeddedImage (0), 916, 1226, juce::Image::ARGB, true },
        { "bg-veins", getEmbeddedImage (1), 916, 1226, juce::Image::ARGB, false },
        { "knob", getEmbeddedImage (2), 512, 512, juce::Image::ARGB, false },
        { "knob-small", getEmbeddedImage (3), 372, 372, juce::Image::ARGB, false },
        { "logo", getEmbeddedImage (4), 700, 394, juce::Image::ARGB, false },
        { "nave", VisualiserState::getVisualiserImage(), 1942, 809, juce::Image::RGB, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.image.isValid());
        EXPECT_EQ (c.image.getWidth(), c.width);
        EXPECT_EQ (c.image.getHeight(), c.height);
        EXPECT_EQ (c.image.getFormat(), c.format);

        bool opaque = true;
        for (int y = 0; y < c.height; y += 7)
            for (int x = 0; x < c.width; x += 7)
                opaque = opaque && c.image.getPixelAt (x, y).isOpaque();
        EXPECT_EQ (opaque, c.opaque);
    }

    // The knob faces and the logo sit on a transparent surround.
    for (int index : { 2, 3, 4 })
        EXPECT_TRUE (getEmbeddedImage (index).getPixelAt (0, 0).isTransparent()) << "image " << index;
}

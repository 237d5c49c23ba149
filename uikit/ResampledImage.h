#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws image through transform, as Graphics::drawImageTransformed does with high
// resampling quality, limited to visibleArea (in the context's coordinates). The
// resampled pixels are kept: later calls with the same image, transform, area and
// pixel scale of the context copy them instead of resampling the image again,
// which is what makes large backdrops cheap to repaint thirty times a second. The
// context's opacity applies as usual. The image's pixels must not change once it
// has been drawn this way (decoded artwork never does). Message thread only.
//
// A backdrop colour other than transparent black is kept under the image, over the
// pixels the placed image touches: they then show the image drawn over a fill of
// that colour, exactly as the fill and then the image would leave them. Over an
// opaque colour the kept pixels carry no alpha, and copying them is cheaper.
void drawImageResampledOnce (juce::Graphics& g, const juce::Image& image,
                             const juce::AffineTransform& transform, juce::Rectangle<float> visibleArea,
                             juce::Colour backdrop = juce::Colours::transparentBlack);

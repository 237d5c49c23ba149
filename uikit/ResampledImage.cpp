#include "uikit/ResampledImage.h"

#include <vector>

namespace
{
// One image as resampled for one placement, in device pixels.
struct ResampledLayer
{
    juce::Image source;
    juce::AffineTransform transform;
    float pixelScale = 1.0f;
    juce::Rectangle<int> deviceBounds;
    juce::Colour backdrop;
    juce::Image pixels;
    juce::uint32 lastUse = 0;
};

// A few placements are enough: one per backdrop and window scale in use.
constexpr size_t maxLayers = 8;

std::vector<ResampledLayer>& layers()
{
    static std::vector<ResampledLayer> cache;
    return cache;
}

ResampledLayer& findOrMakeLayer (const juce::Image& image, const juce::AffineTransform& transform,
                                 float pixelScale, juce::Rectangle<int> deviceBounds, juce::Colour backdrop)
{
    static juce::uint32 useCounter = 0;
    auto& cache = layers();

    for (auto& layer : cache)
    {
        if (layer.source.getPixelData() == image.getPixelData() && layer.transform == transform
            && juce::exactlyEqual (layer.pixelScale, pixelScale) && layer.deviceBounds == deviceBounds
            && layer.backdrop == backdrop)
        {
            layer.lastUse = ++useCounter;
            return layer;
        }
    }

    if (cache.size() >= maxLayers)
        cache.erase (std::min_element (cache.begin(), cache.end(),
                                       [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));

    ResampledLayer layer;
    layer.source = image;
    layer.transform = transform;
    layer.pixelScale = pixelScale;
    layer.deviceBounds = deviceBounds;
    layer.backdrop = backdrop;
    layer.pixels = juce::Image (juce::Image::ARGB, deviceBounds.getWidth(), deviceBounds.getHeight(), true);
    layer.lastUse = ++useCounter;

    {
        juce::Graphics lg (layer.pixels);
        lg.fillAll (backdrop);
        lg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        lg.drawImageTransformed (image,
                                 transform.scaled (pixelScale)
                                     .translated ((float) -deviceBounds.getX(), (float) -deviceBounds.getY()),
                                 false);
    }

    // Over an opaque backdrop every pixel is opaque; such pixels are kept without
    // their alpha, which turns each pixel of a copy from a blend into a plain copy
    // of the same value.
    if (backdrop.isOpaque())
        layer.pixels = layer.pixels.convertedToFormat (juce::Image::RGB);

    cache.push_back (std::move (layer));
    return cache.back();
}
} // namespace

void drawImageResampledOnce (juce::Graphics& g, const juce::Image& image,
                             const juce::AffineTransform& transform, juce::Rectangle<float> visibleArea,
                             juce::Colour backdrop)
{
    if (! image.isValid())
        return;

    const auto placed = image.getBounds().toFloat().transformedBy (transform).getIntersection (visibleArea);

    if (placed.isEmpty())
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto deviceBounds = (placed * pixelScale).getSmallestIntegerContainer();
    const auto& layer = findOrMakeLayer (image, transform, pixelScale, deviceBounds, backdrop);

    // Whole device pixels from here on, so the copy needs no resampling.
    g.drawImageTransformed (layer.pixels,
                            juce::AffineTransform::translation ((float) deviceBounds.getX(), (float) deviceBounds.getY())
                                .scaled (1.0f / pixelScale),
                            false);
}

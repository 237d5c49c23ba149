/*
 * Decodes five named resources from BinaryData, when that header exists, into a function-local
 * static array built on the first call, and hands out references into it. Without the header, or
 * for a missing or undecodable resource, the slot holds a null image.
 */
#include "uikit/ImageBank.h"

#include <array>

#if __has_include("BinaryData.h")
 #include "BinaryData.h"
 #define TORVA_HAS_BINARY_DATA 1
#else
 #define TORVA_HAS_BINARY_DATA 0
#endif

namespace
{
    constexpr int bankSize = 5;

    juce::Image decodeResource ([[maybe_unused]] const char* resourceName)
    {
       #if TORVA_HAS_BINARY_DATA
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource (resourceName, size))
            return juce::ImageCache::getFromMemory (data, size);
       #endif

        return {};
    }

    std::array<juce::Image, bankSize> decodeBank()
    {
        // Decoded in index order.
        std::array<juce::Image, bankSize> images;
        const char* const names[bankSize] = { "bgstone_png", "bgveins_png", "knob_png", "knobsmall_png", "logo_png" };

        for (int i = 0; i < bankSize; ++i)
            images[(size_t) i] = decodeResource (names[i]);

        return images;
    }
}

juce::Image& getEmbeddedImage (int index)
{
    static std::array<juce::Image, bankSize> bank = decodeBank();

    // Out-of-range indices get an image of their own that stays null, rather than
    // reading beyond the bank.
    if (! juce::isPositiveAndBelow (index, bankSize))
    {
        jassertfalse;
        static juce::Image none;
        // Reset on every call because the returned reference is writable: anything a caller
        // assigned to it before is dropped, so a bad index yields a null image each time.
        none = {};
        return none;
    }

    return bank[(size_t) index];
}

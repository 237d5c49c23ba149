#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The five embedded images, decoded once on first use and kept until program exit:
// 0 stone background, 1 vein layer, 2 big knob face, 3 small knob face, 4 logo.
// An image that is missing or cannot be decoded is a null image, which draws nothing.
juce::Image& getEmbeddedImage (int index);

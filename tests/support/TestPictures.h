#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes an image as a PNG into the build's test-output folder, for people to look
// at; returns whether the file was written.
bool writeTestPicture (const juce::Image& image, const juce::String& fileName);

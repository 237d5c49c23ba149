/*
 * Saves test images as PNG files.
 */
#include "support/TestPictures.h"

bool writeTestPicture (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (TORVA_TEST_OUTPUT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    // FileOutputStream appends to an existing file, so the old one goes first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

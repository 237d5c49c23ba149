/*
 * Picks the folder from the environment or the platform's application-data location and makes it
 * exist before returning it.
 */
#include "processor/DataFolder.h"

juce::File getDataFolder()
{
    // The empty default makes an unset variable behave like an empty one.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TORVA_DATA_DIR", {});

    const auto folder = fromEnvironment.isNotEmpty()
                            ? juce::File (fromEnvironment)
                            : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Quib")
                                  .getChildFile ("T-Orva");

    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

#pragma once

#include <juce_core/juce_core.h>

// Points TORVA_DATA_DIR at a fresh temporary folder for the life of the object and
// restores the previous value afterwards.
class ScopedDataFolder
{
public:
    ScopedDataFolder();
    explicit ScopedDataFolder (const juce::String& value);
    ~ScopedDataFolder();

    const juce::File& root() const { return temporary; }
    juce::File settingsFile() const { return temporary.getChildFile ("settings.xml"); }

private:
    juce::File temporary;
    juce::String previous;
    bool hadPrevious = false;
};

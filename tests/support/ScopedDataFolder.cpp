/*
 * Makes a temporary folder, sets TORVA_DATA_DIR for the object's life and, on destruction,
 * restores the old value and deletes the folder.
 */
#include "support/ScopedDataFolder.h"

#include <cstdlib>

ScopedDataFolder::ScopedDataFolder()
    : ScopedDataFolder (juce::String())
{
    // The delegated constructor set the given value; this replaces it with the folder's path.
    setenv ("TORVA_DATA_DIR", temporary.getFullPathName().toRawUTF8(), 1);
}

ScopedDataFolder::ScopedDataFolder (const juce::String& value)
    : temporary (juce::File::createTempFile ("torva-data"))
{
    temporary.createDirectory();
    if (const char* old = std::getenv ("TORVA_DATA_DIR"))
    {
        previous = old;
        hadPrevious = true;
    }
    setenv ("TORVA_DATA_DIR", value.toRawUTF8(), 1);
}

ScopedDataFolder::~ScopedDataFolder()
{
    if (hadPrevious)
        setenv ("TORVA_DATA_DIR", previous.toRawUTF8(), 1);
    else
        unsetenv ("TORVA_DATA_DIR");
    temporary.deleteRecursively();
}

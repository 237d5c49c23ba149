#pragma once

#include <juce_core/juce_core.h>

// The per-user data folder: TORVA_DATA_DIR when set and not empty, else the
// application-data folder's Quib/T-Orva. Created when missing; never cached.
juce::File getDataFolder();

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// What must hold for any bytes a host or a user's disk can hand the plug-in. Each
// check returns the faults it saw, one line each; an empty list means the input
// was handled. The fuzz targets abort on a fault, the corpus replay test fails.
namespace fuzzchecks
{
// The bytes restored as a plug-in state block into a fresh processor, which then
// plays a few blocks of noise at 48 kHz: every output sample is finite and every
// parameter's raw value lies within its range. Saving that state and restoring it
// into another fresh processor gives the same raw values, and saving again gives
// the same bytes.
juce::StringArray checkStateBlock (const void* data, size_t size);

// The bytes written as settings.xml into a temporary data folder (TORVA_DATA_DIR,
// restored afterwards) that a fresh processor reads: uiScale lies within 0.5 .. 2.0
// and showTooltips is a true bool. Saving the settings and constructing another
// processor reads back the same two values.
juce::StringArray checkSettingsFile (const void* data, size_t size);
} // namespace fuzzchecks

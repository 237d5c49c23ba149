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
// parameter's raw value lies within its range. The XML text inside the wrapper is
// taken in by the plug-in's intake exactly when libxml2 reads it as well-formed
// within the intake's limits, and both read the same tree. Every raw value is what
// its text means (std::from_chars, limited to the range, or the default), or the
// fresh processor's value when the block is refused. The saved state is well-formed,
// holds one PARAM per parameter whose text reads back as exactly the value that
// plays; restoring it into another fresh processor gives the same raw values, and
// saving again gives the same bytes.
juce::StringArray checkStateBlock (const void* data, size_t size);

// The bytes written as settings.xml into a temporary data folder (TORVA_DATA_DIR,
// restored afterwards) that a fresh processor reads: the two readers agree on the
// text as above, uiScale is what its text means (limited to 0.5 .. 2.0, or 1.0) and
// showTooltips a true bool as its text says. Saving the settings and constructing
// another processor reads back the same two values.
juce::StringArray checkSettingsFile (const void* data, size_t size);
} // namespace fuzzchecks

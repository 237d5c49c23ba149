#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Reads a file that outside hands may have put anywhere in the user's data folder,
// without ever blocking the thread that reads it: a host constructs the processor on
// its own thread and waits for it.
namespace regularfile
{
// The first maxBytes bytes of a regular file, also one reached through a symbolic
// link; nothing when the path is missing or unreadable, or names a directory, a named
// pipe, a socket or a device, whose open or read could wait forever for a writer.
std::optional<std::string> read (const juce::File& file, size_t maxBytes);
} // namespace regularfile

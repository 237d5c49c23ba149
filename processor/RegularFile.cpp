#include "processor/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace regularfile
{
#if JUCE_WINDOWS
// A path there names a file or a folder; pipes and devices live in namespaces of
// their own that a data folder cannot reach.
std::optional<std::string> read (const juce::File& file, size_t maxBytes)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
#else
std::optional<std::string> read (const juce::File& file, size_t maxBytes)
{
    // Opening a named pipe for reading waits for a writer unless the open does not
    // block; what was opened is then judged by the descriptor itself, so a file
    // swapped for something else after a check by name is still caught.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};

    std::optional<std::string> text;
    struct stat status {};
    if (::fstat (fd, &status) == 0 && S_ISREG (status.st_mode))
    {
        std::string bytes (maxBytes, '\0');
        size_t filled = 0;
        bool failed = false;
        while (filled < maxBytes)
        {
            const auto got = ::read (fd, bytes.data() + filled, maxBytes - filled);
            if (got > 0)
                filled += (size_t) got;
            else if (got == 0)
                break;
            else if (errno != EINTR)
            {
                failed = true;
                break;
            }
        }
        if (! failed)
        {
            bytes.resize (filled);
            text = std::move (bytes);
        }
    }

    ::close (fd);
    return text;
}
#endif
} // namespace regularfile

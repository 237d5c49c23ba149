#include "support/PrivateTemporaryFolder.h"

#include "support/EndingSignals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Deeper than anything a test makes; what lies below is left rather than risk the
// signal handler's stack.
constexpr int deepestLevel = 24;

// Removes `name` in the folder `parent` and, when it is a folder, all in it; true when
// it is gone. Links are removed, never followed. Only async-signal-safe calls and a small
// buffer on the stack per level: it runs in signal handlers.
bool removeTree (int parent, const char* name, int level)
{
    if (::unlinkat (parent, name, 0) == 0)
        return true;
    if (errno != EISDIR)
        return errno == ENOENT;

    const int fd = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;

    // Entries removed while the folder is read may make the reading pass others by, so
    // it is read again until a pass finds nothing left to remove.
    for (bool removedAny = level < deepestLevel; removedAny;)
    {
        removedAny = false;
        alignas (dirent64) char entries[2048];
        for (ssize_t got; (got = ::getdents64 (fd, entries, sizeof entries)) > 0;)
        {
            for (ssize_t at = 0; at < got;)
            {
                const auto* entry = reinterpret_cast<const dirent64*> (entries + at);
                at += entry->d_reclen;
                if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                    continue;
                removedAny = removeTree (fd, entry->d_name, level + 1) || removedAny;
            }
        }
        ::lseek (fd, 0, SEEK_SET);
    }
    ::close (fd);
    return ::unlinkat (parent, name, AT_REMOVEDIR) == 0;
}
} // namespace

PrivateTemporaryFolder::PrivateTemporaryFolder() : owner (::getpid())
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && base[0] == '/' ? base : "/tmp") + "/torva-test-XXXXXX";
    if (pattern.size() >= sizeof folder)
    {
        why = "the temporary folder's name is too long: " + pattern;
        return;
    }

    {
        // No ending signal comes between the folder's making and its being recorded for
        // the undo work.
        const endingsignals::Held held;
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            why = "no folder can be made as " + pattern + ": " + std::strerror (errno);
            return;
        }
        std::memcpy (folder, pattern.c_str(), pattern.size() + 1);
        endingsignals::add (removeOnSignal, this);
    }

    if (base != nullptr)
    {
        previous = base;
        hadPrevious = true;
    }
    ::setenv ("TMPDIR", folder, 1);
}

PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    if (folder[0] == 0 || ::getpid() != owner)
        return;

    if (hadPrevious)
        ::setenv ("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv ("TMPDIR");
    remove();
    endingsignals::remove (removeOnSignal, this);
}

void PrivateTemporaryFolder::remove()
{
    if (folder[0] != 0 && ::getpid() == owner)
        removeTree (AT_FDCWD, folder, 0);
}

void PrivateTemporaryFolder::removeOnSignal (void* folder)
{
    static_cast<PrivateTemporaryFolder*> (folder)->remove();
}

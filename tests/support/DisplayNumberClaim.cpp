#include "support/DisplayNumberClaim.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace privatedisplay
{
namespace
{
std::string lockPathOf (int number)
{
    return "/tmp/.X" + std::to_string (number) + "-lock";
}

// The process id a lock file holds, or -1 when it is not a regular file or cannot be
// read as one. Nothing here waits: anyone can put a named pipe in a lock file's place,
// and opening that for reading would block until a writer came.
long lockHolder (const char* path)
{
    const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;

    struct stat status {};
    char text[16] = {};
    const auto got = ::fstat (fd, &status) == 0 && S_ISREG (status.st_mode) ? ::read (fd, text, sizeof text - 1) : -1;
    ::close (fd);
    if (got <= 0)
        return -1;

    char* end = nullptr;
    const long pid = std::strtol (text, &end, 10);
    return end != text && pid > 0 ? pid : -1;
}

// Removes a lock file whose process is gone, as X servers do. It is moved aside under a
// name of its own first, so that of several claimants finding it at once only one
// removes it; should what was moved turn out to be a live lock taken meanwhile, it is
// put back.
bool removeStaleLock (const std::string& path)
{
    const long holder = lockHolder (path.c_str());
    if (holder <= 0 || ::kill ((pid_t) holder, 0) == 0 || errno != ESRCH)
        return false;

    char aside[] = "/tmp/.torva-stale-lock-XXXXXX";
    const int fd = ::mkstemp (aside);
    if (fd < 0)
        return false;
    ::close (fd);

    bool removed = false;
    if (::rename (path.c_str(), aside) == 0)
    {
        removed = lockHolder (aside) == holder;
        if (! removed)
            ::link (aside, path.c_str());
    }
    ::unlink (aside);
    return removed;
}

// Whether something accepts connections at `address`: a refused connection means no one
// listens there, any other answer (accepted, a full backlog, no permission) that someone
// may. The connection is closed at once, before a word is sent.
bool acceptsConnections (const sockaddr_un& address, socklen_t length)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0
                          || (errno != ECONNREFUSED && errno != ENOENT);
    ::close (fd);
    return answered;
}
} // namespace

DisplayNumberClaim::DisplayNumberClaim (int number) : owner (::getpid())
{
    char temporary[] = "/tmp/.torva-lock-XXXXXX";
    const int fd = ::mkstemp (temporary);
    if (fd < 0)
    {
        result = Outcome::impossible;
        why = std::string ("no lock file can be written in /tmp: ") + std::strerror (errno);
        return;
    }

    char text[16];
    std::snprintf (text, sizeof text, "%10ld\n", (long) owner);
    const bool written = ::write (fd, text, 11) == 11 && ::fchmod (fd, 0444) == 0;
    ::close (fd);

    const auto path = lockPathOf (number);
    result = written ? Outcome::taken : Outcome::impossible;
    for (int tries = 0; result == Outcome::taken && tries < 2; ++tries)
    {
        if (::link (temporary, path.c_str()) == 0)
            result = Outcome::claimed;
        else if (errno != EEXIST)
            result = Outcome::impossible;
        else if (! removeStaleLock (path))
            break;
    }
    if (result == Outcome::impossible)
        why = "the lock file " + path + " cannot be written: " + std::strerror (errno);
    ::unlink (temporary);

    if (result != Outcome::claimed)
        return;

    std::snprintf (lockFile, sizeof lockFile, "%s", path.c_str());
    if (socketsInUse (number))
    {
        ::unlink (lockFile);
        lockFile[0] = 0;
        result = Outcome::taken;
    }
}

DisplayNumberClaim::~DisplayNumberClaim()
{
    if (lockFile[0] != 0 && ::getpid() == owner)
        ::unlink (lockFile);
}

bool DisplayNumberClaim::socketsInUse (int number)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf (address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
    const auto size = (socklen_t) (offsetof (sockaddr_un, sun_path) + (size_t) length);

    // A server unlinks whatever sits at its socket's path before it binds there, so a
    // socket file that still answers, or a file of another kind, keeps the number taken.
    struct stat status {};
    if (::lstat (address.sun_path, &status) == 0
        && (! S_ISSOCK (status.st_mode) || acceptsConnections (address, size + 1)))
        return true;

    // The same path in the abstract namespace, which X servers on Linux also listen on.
    std::memmove (address.sun_path + 1, address.sun_path, (size_t) length);
    address.sun_path[0] = 0;
    return acceptsConnections (address, size + 1);
}
} // namespace privatedisplay

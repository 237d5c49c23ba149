#include "support/DisplayNumberClaim.h"

#include "support/EndingSignals.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace privatedisplay
{
namespace
{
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

// Which of the names a socket of this network namespace is bound to, the file path and
// the same name in the abstract namespace, as the kernel lists them; empty when the list
// cannot be read. Reading the list reaches no server.
struct Bound
{
    bool file = false;
    bool abstract = false;
};

std::optional<Bound> boundHere (const std::string& path)
{
    std::ifstream list ("/proc/net/unix");
    if (! list)
        return std::nullopt;

    // A bound socket's line ends with its name, after a space.
    const auto endsWith = [] (const std::string& line, const std::string& name)
    {
        return line.size() > name.size() && line.compare (line.size() - name.size(), name.size(), name) == 0
               && line[line.size() - name.size() - 1] == ' ';
    };
    const auto abstractName = "@" + path;
    Bound bound;
    for (std::string line; std::getline (list, line);)
    {
        bound.file = bound.file || endsWith (line, path);
        bound.abstract = bound.abstract || endsWith (line, abstractName);
    }
    return bound;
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
    const auto path = lockPathOf (number);
    {
        // No ending signal cuts this in two: the lock file, once there, is registered for
        // the undo work, and the temporary file is gone again.
        const endingsignals::Held held;
        claim (path);
        if (result == Outcome::claimed)
            endingsignals::add (releaseOnSignal, this);
    }
    if (result != Outcome::claimed)
        return;

    if (socketsInUse (number))
    {
        release();
        result = Outcome::taken;
    }
}

void DisplayNumberClaim::claim (const std::string& path)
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
    struct stat written {};
    const bool ready = ::write (fd, text, 11) == 11 && ::fchmod (fd, 0444) == 0 && ::fstat (fd, &written) == 0;
    ::close (fd);

    result = ready ? Outcome::taken : Outcome::impossible;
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

    // What is removed at the end must be this very file: should another claimant have
    // found it stale by mistake and replaced it, the replacement is theirs.
    if (result == Outcome::claimed)
    {
        lockDevice = written.st_dev;
        lockInode = written.st_ino;
        std::snprintf (lockFile, sizeof lockFile, "%s", path.c_str());
    }
}

DisplayNumberClaim::~DisplayNumberClaim()
{
    release();
    endingsignals::remove (releaseOnSignal, this);
}

void DisplayNumberClaim::releaseOnSignal (void* claim)
{
    static_cast<DisplayNumberClaim*> (claim)->release();
}

std::string DisplayNumberClaim::lockPathOf (int number)
{
    return "/tmp/.X" + std::to_string (number) + "-lock";
}

std::string DisplayNumberClaim::socketPathOf (int number)
{
    return "/tmp/.X11-unix/X" + std::to_string (number);
}

bool DisplayNumberClaim::socketsInUse (int number)
{
    const auto path = socketPathOf (number);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto length = path.copy (address.sun_path, sizeof address.sun_path - 2);
    const auto size = (socklen_t) (offsetof (sockaddr_un, sun_path) + length + 1);

    // X servers on Linux listen on the path and on the same name in the abstract
    // namespace. A socket bound to either here is found in the kernel's list, without a
    // connection that a server which ends when its last client leaves would take for a
    // client.
    const auto bound = boundHere (path);
    if (bound.has_value() && (bound->file || bound->abstract))
        return true;

    // A server unlinks whatever sits at its socket's path before it binds there, so what
    // sits there must be a socket that no one answers on (left by a server killed
    // outright) and that this process may remove. One that answers belongs to a server
    // the list does not show, as in another network namespace sharing the folder.
    struct stat status {};
    if (::lstat (path.c_str(), &status) == 0
        && (! S_ISSOCK (status.st_mode) || (status.st_uid != ::geteuid() && ::geteuid() != 0)
            || acceptsConnections (address, size)))
        return true;

    if (bound.has_value())
        return false;

    // Without the kernel's list, the abstract name is asked directly.
    std::memmove (address.sun_path + 1, address.sun_path, length);
    address.sun_path[0] = 0;
    return acceptsConnections (address, size);
}

void DisplayNumberClaim::release()
{
    struct stat status {};
    if (lockFile[0] != 0 && ::getpid() == owner && ::lstat (lockFile, &status) == 0 && status.st_dev == lockDevice
        && status.st_ino == lockInode)
        ::unlink (lockFile);
    lockFile[0] = 0;
}

} // namespace privatedisplay

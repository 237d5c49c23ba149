/*
 * Looks at a display from outside, as the tests need. It connects to the display's file socket as
 * an X client, asks the kernel which process serves it, and records which file a path names. It
 * also watches a process end through a pidfd, which cannot follow a reused process number.
 */
#include "support/DisplayProbes.h"

#include "support/DisplayNumberClaim.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace displayprobes
{
int connectToSocketOf (const std::string& display)
{
    // ":7" gives 7, since atoi reads from the second character; the path is cut short so the
    // zeroed address keeps its final zero.
    const auto path = privatedisplay::DisplayNumberClaim::socketPathOf (std::atoi (display.c_str() + 1));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy (address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket call falls through and returns -1 itself; only a socket whose connect fails
    // needs closing.
    if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

bool isRefused (const std::string& display)
{
    const int fd = connectToSocketOf (display);
    if (fd < 0)
        return false;

    // The connection set-up: little-endian, protocol 11.0, no authorisation.
    const unsigned char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    int status = -1;
    bool closed = false;
    if (::write (fd, setup, sizeof setup) == (ssize_t) sizeof setup)
    {
        for (;;)
        {
            pollfd readable { fd, POLLIN, 0 };
            unsigned char reply[256];
            // A poll time-out or error counts as -1, so the loop ends with closed still false.
            const auto got = ::poll (&readable, 1, patienceMs) == 1 ? ::read (fd, reply, sizeof reply) : -1;
            if (got <= 0)
            {
                closed = got == 0;
                break;
            }
            // Only the first reply's first byte decides; after a refusal the loop keeps reading
            // the reason until read returns 0.
            if (status < 0)
                status = reply[0]; // 0: refused, 1: admitted
            if (status != 0)
                break; // an admitted client's connection stays open
        }
    }
    ::close (fd);
    return status == 0 && closed;
}

pid_t serverOf (const std::string& display)
{
    const int fd = connectToSocketOf (display);
    ucred peer {};
    socklen_t size = sizeof peer;
    const bool known = fd >= 0 && ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (fd >= 0)
        ::close (fd);
    return known ? peer.pid : -1;
}

FileIdentity identityOf (const std::string& path)
{
    struct stat status {};
    if (::lstat (path.c_str(), &status) != 0)
        return {};
    return { status.st_dev, status.st_ino, status.st_ctim };
}

EndWatch::EndWatch (pid_t pid) : fd (pid > 0 ? (int) ::syscall (SYS_pidfd_open, pid, 0) : -1) {}

EndWatch::~EndWatch()
{
    if (fd >= 0)
        ::close (fd);
}

bool EndWatch::endsWithinPatience() const
{
    pollfd ended { fd, POLLIN, 0 };
    if (fd < 0 || ::poll (&ended, 1, patienceMs) == 1)
        return fd >= 0;
    ::syscall (SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    return false;
}
} // namespace displayprobes

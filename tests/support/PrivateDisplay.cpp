#include "support/PrivateDisplay.h"

#if defined(__linux__)

#include <X11/Xauth.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace privatedisplay
{
namespace
{
// The numbers tried, from lowestNumber up: a place picked by the process id, so test
// programs starting side by side mostly try different numbers first.
constexpr int numbersInUse = 800;
constexpr int attempts = 64;

// The process that started the server; a forked child that exits leaves it alone.
pid_t owner = -1;
pid_t server = -1;
std::string lockFile;

// The authority file: a file in memory, reached as /dev/fd/N by this process and by
// the server, which inherits it. It never appears on disk, so nothing is left behind
// even when the process is killed, and no other program can read the cookie.
int authority = -1;

// Kept reachable for the life of the process: the server ends when its last client
// leaves (-terminate), and a leak checker sees the open connection as intended.
void* atomConnection = nullptr;

void releaseLock()
{
    if (! lockFile.empty())
        ::unlink (lockFile.c_str());
    lockFile.clear();
}

void stopServer()
{
    if (::getpid() != owner)
        return;

    if (server > 0)
    {
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
    }
    releaseLock();
}

// Claims display `number` the way X servers do, so programs that look for a free
// number by its lock file (xvfb-run, startx) pass it by: the lock file appears whole,
// holding this process's id, or not at all when it exists already. The server itself
// then claims the number's sockets, which fails when another server holds them
// without a lock file.
bool takeLock (int number)
{
    char temporary[] = "/tmp/.torva-lock-XXXXXX";
    const int fd = ::mkstemp (temporary);
    if (fd < 0)
        return false;

    char text[16];
    std::snprintf (text, sizeof text, "%10ld\n", (long) ::getpid());
    const bool written = ::write (fd, text, 11) == 11 && ::fchmod (fd, 0444) == 0;
    ::close (fd);

    const auto path = "/tmp/.X" + std::to_string (number) + "-lock";
    const bool linked = written && ::link (temporary, path.c_str()) == 0;
    ::unlink (temporary);
    if (linked)
        lockFile = path;
    return linked;
}

// A new authority file holding one fresh random cookie for display `number`, or -1.
int makeAuthority (int number)
{
    unsigned char cookie[16];
    if (::getrandom (cookie, sizeof cookie, 0) != (ssize_t) sizeof cookie)
        return -1;

    const int fd = ::memfd_create ("torva-xauthority", MFD_CLOEXEC);
    if (fd < 0)
        return -1;

    const int writeFd = ::dup (fd);
    FILE* file = writeFd >= 0 ? ::fdopen (writeFd, "wb") : nullptr;
    if (file == nullptr)
    {
        if (writeFd >= 0)
            ::close (writeFd);
        ::close (fd);
        return -1;
    }

    auto numberText = std::to_string (number);
    char name[] = "MIT-MAGIC-COOKIE-1";
    char noAddress[] = "";
    Xauth entry {};
    entry.family = FamilyWild; // any host name: the display number alone selects it
    entry.address = noAddress;
    entry.number_length = (unsigned short) numberText.size();
    entry.number = numberText.data();
    entry.name_length = (unsigned short) (sizeof name - 1);
    entry.name = name;
    entry.data_length = (unsigned short) sizeof cookie;
    entry.data = reinterpret_cast<char*> (cookie);

    const bool written = ::XauWriteAuth (file, &entry) == 1;
    if (::fclose (file) != 0 || ! written)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// The display number Xvfb writes to the pipe once it accepts connections, or -1 when
// it ends or stays silent first.
int readDisplayNumber (int fd)
{
    std::string text;
    for (;;)
    {
        pollfd ready { fd, POLLIN, 0 };
        const int polled = ::poll (&ready, 1, 60000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return -1;

        char c = 0;
        const auto got = ::read (fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        if (c == '\n')
            return text.empty() ? -1 : std::atoi (text.c_str());
        text += c;
    }
}

enum class Launch
{
    ready,
    failed,
    cannotRun
};

// Runs Xvfb on display `number`, admitting only clients with the cookie in
// `authorityFd`, and waits until it accepts connections.
Launch launch (int number, int authorityFd)
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return Launch::cannotRun;
    ::fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);

    const auto displayText = ":" + std::to_string (number);
    const auto fdText = std::to_string (pipeEnds[1]);
    const auto authorityPath = "/dev/fd/" + std::to_string (authorityFd);
    const char* const arguments[] = { "Xvfb", displayText.c_str(), "-displayfd", fdText.c_str(), "-auth", authorityPath.c_str(),
                                      "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-terminate", nullptr };

    // The server keeps the authority file open under the same number; its start-up
    // chatter goes nowhere, so the test output stays the tests'.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, authorityFd, authorityFd); // clears close-on-exec
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp (&server, "Xvfb", &actions, nullptr, const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (spawned != 0)
    {
        server = -1;
        ::close (pipeEnds[0]);
        return Launch::cannotRun;
    }

    // A server that finds the number's sockets taken ends at once, closing the pipe.
    const int reported = readDisplayNumber (pipeEnds[0]);
    ::close (pipeEnds[0]);
    if (reported != number)
    {
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
        return Launch::failed;
    }
    return Launch::ready;
}

bool startServer()
{
    owner = ::getpid();
    std::atexit (stopServer);

    const int first = (int) (owner % numbersInUse);
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const int number = lowestNumber + (first + attempt) % numbersInUse;
        if (! takeLock (number))
            continue;

        const int fd = makeAuthority (number);
        const auto launched = fd >= 0 ? launch (number, fd) : Launch::cannotRun;
        if (launched == Launch::ready)
        {
            authority = fd;
            const auto authorityPath = "/dev/fd/" + std::to_string (authority);
            ::setenv ("XAUTHORITY", authorityPath.c_str(), 1);
            ::setenv ("DISPLAY", (":" + std::to_string (number)).c_str(), 1);
            return true;
        }

        if (fd >= 0)
            ::close (fd);
        releaseLock();
        if (launched == Launch::cannotRun)
            return false;
    }
    return false;
}

// A bare virtual display (no window manager) has not interned the window-manager atoms
// that the framework looks up without creating them, and putting a component on the
// desktop then fails with an X error. They are interned before the framework connects.
void internWindowManagerAtoms()
{
    auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    atomConnection = openDisplay (nullptr);
    if (atomConnection == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (atomConnection, name, 0);
}
} // namespace

void start()
{
    if (! startServer())
        std::fprintf (stderr, "warning: Xvfb could not be started; the tests use DISPLAY=%s\n",
                      std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "(unset)");

    if (std::getenv ("DISPLAY") != nullptr)
        internWindowManagerAtoms();
}
} // namespace privatedisplay

#else

namespace privatedisplay
{
void start() {}
} // namespace privatedisplay

#endif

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
// Servers that fail to start on a number that looked free, one after the other, before
// giving up: a clash with a server that keeps no lock file ends one, not three.
constexpr int launchFailuresInARow = 3;

// The process that started the server; a forked child that exits leaves it alone.
pid_t owner = -1;
pid_t server = -1;

// The lock file's path, kept in a fixed array so that a signal handler can remove it.
char lockFile[64] = {};

// The authority file: a file in memory, reached as /dev/fd/N by this process and by
// the server, which inherits it. It never appears on disk, so nothing of it is left
// behind even when the process is killed.
int authority = -1;

// Kept reachable for the life of the process: the server ends when its last client
// leaves (-terminate), and a leak checker sees the open connection as intended.
void* atomConnection = nullptr;

void releaseLock()
{
    if (lockFile[0] != 0)
        ::unlink (lockFile);
    lockFile[0] = 0;
}

void endServer()
{
    if (server > 0)
    {
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
    }
}

// Everything here is safe in a signal handler too.
void stopServer()
{
    if (::getpid() != owner)
        return;

    endServer();
    releaseLock();
}

// A test program ended by a signal (Ctrl-C on ctest, a kill, a crash) still removes its
// lock file and ends its server, then ends as the signal would have ended it. Only
// signals nobody else handles are taken over. A program killed outright leaves its lock
// file behind, which the next claimant finds stale and removes.
constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL };

void stopOnSignal (int signal)
{
    stopServer();
    ::raise (signal); // the handler was reset on entry; delivered once this returns
}

void stopOnEndingSignals()
{
    for (const int signal : endingSignals)
    {
        struct sigaction current {};
        if (::sigaction (signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;

        struct sigaction handler {};
        handler.sa_handler = stopOnSignal;
        handler.sa_flags = SA_RESETHAND;
        ::sigemptyset (&handler.sa_mask);
        ::sigaction (signal, &handler, nullptr);
    }
}

std::string lockPath (int number)
{
    return "/tmp/.X" + std::to_string (number) + "-lock";
}

// The process id a lock file holds, or -1 when it cannot be read as one.
long lockHolder (const char* path)
{
    const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[16] = {};
    const auto got = ::read (fd, text, sizeof text - 1);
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

enum class Claim
{
    claimed,
    taken,
    impossible
};

// Claims display `number` the way X servers do, so programs that look for a free
// number by its lock file (xvfb-run, startx) pass it by: the lock file appears whole,
// holding this process's id, or not at all when it exists already. The server itself
// then claims the number's sockets, which fails when another server holds them
// without a lock file.
Claim takeLock (int number)
{
    char temporary[] = "/tmp/.torva-lock-XXXXXX";
    const int fd = ::mkstemp (temporary);
    if (fd < 0)
        return Claim::impossible;

    char text[16];
    std::snprintf (text, sizeof text, "%10ld\n", (long) ::getpid());
    const bool written = ::write (fd, text, 11) == 11 && ::fchmod (fd, 0444) == 0;
    ::close (fd);

    const auto path = lockPath (number);
    auto claim = written ? Claim::taken : Claim::impossible;
    for (int tries = 0; claim == Claim::taken && tries < 2; ++tries)
    {
        if (::link (temporary, path.c_str()) == 0)
            claim = Claim::claimed;
        else if (errno != EEXIST)
            claim = Claim::impossible;
        else if (! removeStaleLock (path))
            break;
    }
    ::unlink (temporary);

    if (claim == Claim::claimed)
        std::snprintf (lockFile, sizeof lockFile, "%s", path.c_str());
    return claim;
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

// The path under which this process, and a child that inherits the descriptor, opens it.
std::string descriptorPath (int fd)
{
    return "/dev/fd/" + std::to_string (fd);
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
    const auto authorityPath = descriptorPath (authorityFd);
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
        endServer();
        return Launch::failed;
    }
    return Launch::ready;
}

bool startServer()
{
    owner = ::getpid();
    std::atexit (stopServer);
    stopOnEndingSignals();

    const int first = (int) (owner % numbersInUse);
    for (int attempt = 0, failuresInARow = 0; attempt < attempts && failuresInARow < launchFailuresInARow; ++attempt)
    {
        const int number = lowestNumber + (first + attempt) % numbersInUse;
        const auto claim = takeLock (number);
        if (claim == Claim::taken)
            continue;
        if (claim == Claim::impossible)
            return false;

        const int fd = makeAuthority (number);
        const auto launched = fd >= 0 ? launch (number, fd) : Launch::cannotRun;
        if (launched == Launch::ready)
        {
            authority = fd;
            ::setenv ("XAUTHORITY", descriptorPath (authority).c_str(), 1);
            ::setenv ("DISPLAY", (":" + std::to_string (number)).c_str(), 1);
            return true;
        }

        if (fd >= 0)
            ::close (fd);
        releaseLock();
        if (launched == Launch::cannotRun)
            return false;
        ++failuresInARow;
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

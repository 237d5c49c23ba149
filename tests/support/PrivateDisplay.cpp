#include "support/PrivateDisplay.h"

#if defined(__linux__)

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
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace privatedisplay
{
namespace
{
pid_t server = -1;

// Kept reachable for the life of the process: the server ends when its last client
// leaves (-terminate), and a leak checker sees the open connection as intended.
void* atomConnection = nullptr;

void stopServer()
{
    if (server > 0)
    {
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
    }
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

bool startServer()
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return false;
    ::fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);

    const auto fdText = std::to_string (pipeEnds[1]);
    const char* const arguments[] = { "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1920x1200x24",
                                      "-nolisten", "tcp", "-terminate", nullptr };

    // The server's start-up chatter goes nowhere; the test output stays the tests'.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp (&server, "Xvfb", &actions, nullptr, const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (spawned != 0)
    {
        server = -1;
        ::close (pipeEnds[0]);
        return false;
    }

    const int displayNumber = readDisplayNumber (pipeEnds[0]);
    ::close (pipeEnds[0]);
    if (displayNumber < 0)
    {
        stopServer();
        return false;
    }

    std::atexit (stopServer);
    ::setenv ("DISPLAY", (":" + std::to_string (displayNumber)).c_str(), 1);
    return true;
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

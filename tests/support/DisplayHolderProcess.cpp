/*
 * Runs the display holder as a child process connected by pipes, and lets a test feed its stdin,
 * read its output, signal it and collect its end. The constructor builds the stream actions,
 * signal attributes, argument list and environment before one posix_spawn. A failed start leaves
 * child at -1, which signal, ending and the destructor all check. Once ending has reaped it, child
 * is -1 again, so later calls to signal and the destructor do nothing to a pid that may have been
 * reused.
 */
#include "support/DisplayHolderProcess.h"

#include "support/DisplayProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

DisplayHolderProcess::DisplayHolderProcess (std::vector<std::string> words, std::initializer_list<int> closedStreams,
                                            const std::string& display)
{
    int in[2], out[2], err[2];
    // Each call returns 0 or -1, so the OR is 0 only when all three succeed. O_CLOEXEC keeps the
    // parent's ends out of the child; dup2 gives the child copies without that flag.
    EXPECT_EQ (::pipe2 (in, O_CLOEXEC) | ::pipe2 (out, O_CLOEXEC) | ::pipe2 (err, O_CLOEXEC), 0);

    const auto closed = [&] (int fd) { return std::find (closedStreams.begin(), closedStreams.end(), fd) != closedStreams.end(); };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Indexed by stream number: stdin 0 gets the read end of in, stdout 1 and stderr 2 get the
    // write ends.
    const int ends[] = { in[0], out[1], err[1] };
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    {
        if (closed (fd))
            posix_spawn_file_actions_addclose (&actions, fd);
        else
            posix_spawn_file_actions_adddup2 (&actions, ends[fd], fd);
    }

    // The ending signals at their defaults and none blocked: a program run in the
    // background by a shell starts with SIGINT ignored, and would pass that on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults, none;
    ::sigemptyset (&defaults);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        ::sigaddset (&defaults, signal);
    ::sigemptyset (&none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // A cross build's holder runs through the emulator.
    const std::string launcher = TORVA_DISPLAY_HOLDER_LAUNCHER;
    // The launcher goes in front of the holder, so argv reads launcher, holder, words.
    words.insert (words.begin(), TORVA_DISPLAY_HOLDER);
    if (! launcher.empty())
        words.insert (words.begin(), launcher);
    std::vector<char*> arguments;
    for (auto& word : words)
        arguments.push_back (word.data());
    arguments.push_back (nullptr);

    // The environment, with DISPLAY naming `display` when one is given.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (display.empty() || std::string (*variable).rfind ("DISPLAY=", 0) != 0)
            variables.emplace_back (*variable);
    if (! display.empty())
        variables.push_back ("DISPLAY=" + display);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back (variable.data());
    environment.push_back (nullptr);

    // arguments[0] must be a path, because posix_spawn does not search PATH.
    if (::posix_spawn (&child, arguments[0], &actions, &attributes, arguments.data(), environment.data()) != 0)
    {
        ADD_FAILURE() << "the display holder could not be started";
        child = -1;
    }
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (in[0]);
    ::close (out[1]);
    ::close (err[1]);
    input = in[1];
    output = out[0];
    errors = err[0];
}

DisplayHolderProcess::~DisplayHolderProcess()
{
    for (const int fd : { input, output, errors })
        if (fd >= 0)
            ::close (fd);
    if (child > 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
    }
}

void DisplayHolderProcess::closeInput()
{
    ::close (input);
    input = -1;
}

std::optional<int> DisplayHolderProcess::ending()
{
    if (child <= 0)
        return std::nullopt;

    const displayprobes::EndWatch watch (child);
    const bool ended = watch.isWatching() && watch.endsWithinPatience();
    // Without a watch, the child is killed so that the waitpid below returns.
    if (! watch.isWatching())
        ::kill (child, SIGKILL);
    int status = -1;
    ::waitpid (child, &status, 0);
    child = -1;
    return ended ? std::optional<int> (status) : std::nullopt;
}

void DisplayHolderProcess::signal (int number)
{
    if (child > 0)
        ::kill (child, number);
}

std::string DisplayHolderProcess::read (int fd, bool oneLine)
{
    std::string text;
    char c = 0;
    pollfd readable { fd, POLLIN, 0 };
    // One byte at a time, so nothing past the newline leaves the pipe. Reading stops on a poll
    // timeout, end of file or a newline, which is dropped: "ok\nrest" gives "ok" and leaves "rest"
    // to read.
    while (::poll (&readable, 1, displayprobes::patienceMs) == 1 && ::read (fd, &c, 1) == 1 && ! (oneLine && c == '\n'))
        text += c;
    return text;
}

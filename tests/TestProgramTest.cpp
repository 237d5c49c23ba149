// A test program leaves nothing behind however it starts or ends: started without its
// standard streams it still passes and ends with nothing written into a display
// connection, and an ending signal at any moment removes its display's server, socket
// and lock file and its temporary folder before it takes its course. The display
// holder, a test program's stand-in, begins exactly as the test programs do.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/DisplayHolderProcess.h"
#include "support/DisplayNumberClaim.h"
#include "support/DisplayProbes.h"

using namespace displayprobes;
using privatedisplay::DisplayNumberClaim;

namespace
{
// What a running test program has outside itself, as its stand-in names it on its first
// line: "<display> <temporary folder>".
struct Footprint
{
    explicit Footprint (const std::string& line)
        : display (line.substr (0, line.find (' '))),
          temporary (line.find (' ') == std::string::npos ? std::string() : line.substr (line.find (' ') + 1)),
          number (display.size() > 1 ? std::atoi (display.c_str() + 1) : -1),
          lock (identityOf (DisplayNumberClaim::lockPathOf (number))),
          socket (identityOf (DisplayNumberClaim::socketPathOf (number))),
          serverEnds (serverOf (display))
    {
    }

    bool isComplete() const
    {
        return display.size() > 1 && temporary.size() > 1 && lock.exists() && socket.exists() && serverEnds.isWatching();
    }

    // Checks that none of it is left. The lock file and the socket are checked by
    // identity: once they are gone another program may have claimed the number.
    void expectGone() const
    {
        EXPECT_TRUE (serverEnds.endsWithinPatience()) << "the server outlived its program";
        EXPECT_FALSE (identityOf (DisplayNumberClaim::lockPathOf (number)) == lock) << "the lock file was left";
        EXPECT_FALSE (identityOf (DisplayNumberClaim::socketPathOf (number)) == socket) << "the socket was left";
        EXPECT_FALSE (identityOf (temporary).exists()) << "the temporary folder was left";
    }

    std::string display, temporary;
    int number;
    FileIdentity lock, socket;
    EndWatch serverEnds;
};

std::string searchPath()
{
    const char* path = std::getenv ("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
}

// Puts a folder with a file in the program's temporary folder, as its tests do, so that
// removing it must go below its top level.
void fill (const std::string& temporary)
{
    const auto folder = temporary + "/temp_test.torva-data";
    EXPECT_EQ (::mkdir (folder.c_str(), 0700), 0) << folder;
    std::ofstream (folder + "/settings.xml") << "<settings/>";
}
} // namespace

// Each standard stream the program was started without holds /dev/null once it has
// begun, so neither its display connection nor anything else opened later takes the
// number, and nothing it writes to stdout or stderr reaches a display. (The stand-in
// ends with status 3 when that does not hold.)
TEST (TestProgram, StartedWithoutStandardStreamsPassesAndEnds)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> closed;
    };
    const Case cases[] = {
        { "stdin", { STDIN_FILENO } },
        { "stdout", { STDOUT_FILENO } },
        { "stderr", { STDERR_FILENO } },
        { "all three", { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DisplayHolderProcess program ({ "start", searchPath() }, c.closed);
        // Only with stdin open does it wait while its footprint is looked at, and only
        // with stdout open does it say where its footprint is.
        const auto isOpen = [&] (int fd) { return std::find (c.closed.begin(), c.closed.end(), fd) == c.closed.end(); };
        std::optional<Footprint> footprint;
        if (isOpen (STDIN_FILENO) && isOpen (STDOUT_FILENO))
            footprint.emplace (program.readLine());
        program.closeInput();

        const auto status = program.ending();
        ASSERT_TRUE (status.has_value()) << "it did not end";
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << *status;
        if (footprint.has_value())
        {
            ASSERT_TRUE (footprint->isComplete());
            footprint->expectGone();
        }
    }
}

// An ending signal during the start, before the program's first connection to its
// display, or while its tests run, ends it as the signal would, and removes everything
// it had outside itself first; so does its own end.
TEST (TestProgram, LeavesNothingBehindHoweverItEnds)
{
    struct Case
    {
        const char* what;
        int signal; // 0: it ends of itself
        bool duringStart;
    };
    const Case cases[] = {
        { "SIGTERM during the start", SIGTERM, true },
        { "SIGINT during the start", SIGINT, true },
        { "SIGTERM while it runs", SIGTERM, false },
        { "SIGINT while it runs", SIGINT, false },
        { "its own end", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DisplayHolderProcess program (c.duringStart ? std::vector<std::string> { "start", searchPath(), "pause" }
                                                    : std::vector<std::string> { "start", searchPath() });
        const Footprint footprint (program.readLine());
        ASSERT_TRUE (footprint.isComplete()) << footprint.display << " " << footprint.temporary;
        fill (footprint.temporary);

        if (c.signal != 0)
            program.signal (c.signal);
        else
            program.closeInput();

        const auto status = program.ending();
        ASSERT_TRUE (status.has_value()) << "it did not end";
        if (c.signal != 0)
            EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == c.signal) << *status;
        else
            EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << *status;
        footprint.expectGone();
    }
}

// The display a test program runs on admits that program alone, lives exactly as long
// as the program, whatever other clients do, and is never another program's.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/DisplayNumberClaim.h"
#include "support/PrivateDisplay.h"

extern char** environ;

using privatedisplay::DisplayNumberClaim;

namespace
{
// Generous bounds on waits that end at once when things work; reaching one fails the
// test instead of holding ctest until its time-out.
constexpr int patienceMs = 60000;

// A connection to the file socket of `display` (":N"), or -1.
int connectToSocketOf (const std::string& display)
{
    const auto path = DisplayNumberClaim::socketPathOf (std::atoi (display.c_str() + 1));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy (address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

// Connects to `display` as a client without credentials and reads until the server has
// refused it and closed the connection: by then the server has seen the client come and
// go, whatever it makes of that. True when it was refused.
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
            const auto got = ::poll (&readable, 1, patienceMs) == 1 ? ::read (fd, reply, sizeof reply) : -1;
            if (got <= 0)
            {
                closed = got == 0;
                break;
            }
            if (status < 0)
                status = reply[0]; // 0: refused, 1: admitted
            if (status != 0)
                break; // an admitted client's connection stays open
        }
    }
    ::close (fd);
    return status == 0 && closed;
}

// A round trip on a connection made with the display's own authority file.
bool admitsItsOwnClient (const privatedisplay::Display& display)
{
    const auto authority = display.authorityPath();
    std::ifstream file (authority, std::ios::binary);
    const std::string entry ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // An authority entry ends with the cookie: 16 bytes after its length.
    if (entry.size() < 16)
        return false;
    std::string cookie = entry.substr (entry.size() - 16);
    char name[] = "MIT-MAGIC-COOKIE-1";
    xcb_auth_info_t credentials { sizeof name - 1, name, 16, cookie.data() };
    auto* connection = xcb_connect_to_display_with_auth_info (display.name().c_str(), &credentials, nullptr);
    auto* reply = xcb_connection_has_error (connection) == 0
                      ? xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr)
                      : nullptr;
    const bool answered = reply != nullptr;
    std::free (reply);
    xcb_disconnect (connection);
    return answered;
}

// Display numbers outside the range test programs search, for the cases that put things
// on a number: a block of three per process, so that the same case run by two programs
// side by side keeps to its own.
int numbersOfThisProcess()
{
    return 1000 + (int) (::getpid() % 20000) * 3;
}

// A unix socket bound at `path` (a leading '@' for the abstract namespace), listening or
// not; closed when the test case ends, and its file removed.
struct BoundSocket
{
    BoundSocket (const std::string& path, bool listening) : file (path[0] == '@' ? std::string() : path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy (address.sun_path, path.size());
        if (path[0] == '@')
            address.sun_path[0] = 0;
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), (socklen_t) (offsetof (sockaddr_un, sun_path) + path.size() + (path[0] == '@' ? 0 : 1))) == 0
                           && (! listening || ::listen (fd, 4) == 0);
        EXPECT_TRUE (bound) << path;
        if (! listening)
        {
            ::close (fd); // leaves the file behind, as a server killed outright does
            fd = -1;
        }
    }
    ~BoundSocket()
    {
        if (fd >= 0)
            ::close (fd);
        if (! file.empty())
            ::unlink (file.c_str());
    }

    int fd = -1;
    std::string file;
};

// A path removed when the test case ends.
struct Removed
{
    explicit Removed (std::string what) : path (std::move (what)) {}
    ~Removed() { ::unlink (path.c_str()); }
    std::string path;
};

// A lock file at `path` holding `pid`, as X servers write them.
std::shared_ptr<Removed> lockFileOf (const std::string& path, long pid)
{
    std::ofstream (path) << std::string (10 - std::to_string (pid).size(), ' ') << pid << "\n";
    return std::make_shared<Removed> (path);
}

std::shared_ptr<Removed> namedPipe (const std::string& path)
{
    EXPECT_EQ (::mkfifo (path.c_str(), 0644), 0) << path;
    return std::make_shared<Removed> (path);
}

// The process that listens on `display`'s socket, as the kernel tells its peers.
pid_t serverOf (const std::string& display)
{
    const int fd = connectToSocketOf (display);
    ucred peer {};
    socklen_t size = sizeof peer;
    const bool known = fd >= 0 && ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    ::close (fd);
    return known ? peer.pid : -1;
}

// The display holder (a test program's stand-in) run as a child. Its stdin is a pipe
// this test holds open; its stdout, and its stderr unless that is closed, are pipes this
// test reads.
struct Holder
{
    Holder (std::vector<std::string> words, bool standardErrorClosed, const std::string& display = {})
    {
        int in[2], out[2], err[2];
        EXPECT_EQ (::pipe2 (in, O_CLOEXEC) | ::pipe2 (out, O_CLOEXEC) | ::pipe2 (err, O_CLOEXEC), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        if (standardErrorClosed)
            posix_spawn_file_actions_addclose (&actions, STDERR_FILENO);
        else
            posix_spawn_file_actions_adddup2 (&actions, err[1], STDERR_FILENO);

        // A cross build's holder runs through the emulator.
        const std::string launcher = TORVA_DISPLAY_HOLDER_LAUNCHER;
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

        EXPECT_EQ (::posix_spawn (&pid, arguments[0], &actions, nullptr, arguments.data(), environment.data()), 0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (in[0]);
        ::close (out[1]);
        ::close (err[1]);
        input = in[1];
        output = out[0];
        errors = err[0];
    }

    ~Holder()
    {
        for (const int fd : { input, output, errors })
            ::close (fd);
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    // What it writes to `fd` up to the end of a line (or all of it), or until it ends.
    static std::string read (int fd, bool oneLine)
    {
        std::string text;
        char c = 0;
        pollfd readable { fd, POLLIN, 0 };
        while (::poll (&readable, 1, patienceMs) == 1 && ::read (fd, &c, 1) == 1 && ! (oneLine && c == '\n'))
            text += c;
        return text;
    }

    // Its exit status, once it has ended.
    int status()
    {
        int status = -1;
        ::waitpid (pid, &status, 0);
        pid = -1;
        return status;
    }

    pid_t pid = -1;
    int input = -1, output = -1, errors = -1;
};

// The id of a process that has ended.
long endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ::waitpid (child, nullptr, 0);
    return child;
}
} // namespace

TEST (PrivateDisplay, AdmitsOnlyClientsWithItsCookie)
{
    const char* display = std::getenv ("DISPLAY");
    ASSERT_NE (display, nullptr);
    ASSERT_EQ (display[0], ':');
    EXPECT_GE (std::atoi (display + 1), privatedisplay::lowestNumber) << display;

    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char otherCookie[16] = { 't', 'o', 'r', 'v', 'a' };

    struct Case
    {
        const char* who;
        std::optional<xcb_auth_info_t> credentials; // none: the test program's own authority file
        bool admitted;
    };
    // The refused clients come first, so the last row also shows the display outlived them.
    const Case cases[] = {
        { "a client without credentials", xcb_auth_info_t { 0, nullptr, 0, nullptr }, false },
        { "a client with another cookie", xcb_auth_info_t { sizeof cookieName - 1, cookieName, sizeof otherCookie, otherCookie }, false },
        { "this test program", std::nullopt, true },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.who);
        auto* connection = c.credentials.has_value() ? xcb_connect_to_display_with_auth_info (display, &*c.credentials, nullptr)
                                                     : xcb_connect (display, nullptr);
        EXPECT_EQ (xcb_connection_has_error (connection) == 0, c.admitted);
        xcb_disconnect (connection);
    }
}

// A client that is refused and leaves while the program has no connection yet (another
// program probing displays, say) must not end the display: the program still starts on
// the first server it ran, and that server serves it afterwards.
TEST (PrivateDisplay, OutlivesAClientRefusedBeforeItsFirstConnection)
{
    int serversReady = 0;
    bool refused = false;
    privatedisplay::Display::Options options;
    options.beforeFirstConnection = [&] (const std::string& name)
    {
        ++serversReady;
        refused = isRefused (name);
    };

    const privatedisplay::Display display (options);
    ASSERT_TRUE (display.isUp()) << display.problem();
    EXPECT_TRUE (refused);
    EXPECT_EQ (serversReady, 1);
    EXPECT_TRUE (admitsItsOwnClient (display));
}

// The numbers a display passes by, and the leftovers it takes over. Each case puts
// something on one number outside the range test programs use, then starts a display
// that may take that number or the next.
TEST (PrivateDisplay, PassesByNumbersItCannotHaveAndTakesOverLeftovers)
{
    const int number = numbersOfThisProcess();
    const auto lock = DisplayNumberClaim::lockPathOf (number);
    const auto socket = DisplayNumberClaim::socketPathOf (number);

    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<void>()> occupy;
        int expected; // the number the display is on, relative to `number`; -1: none
        bool socket = false; // whether the case is a socket's: then asked of the sockets directly
        int count = 2;
        const char* program = "Xvfb";
        const char* problem = "";
    };
    const Case cases[] = {
        { "a named pipe as the lock file", [&] { return namedPipe (lock); }, 1 },
        { "the lock file of a running process", [&] { return lockFileOf (lock, ::getpid()); }, 1 },
        { "a socket file that accepts connections", [&] { return std::make_shared<BoundSocket> (socket, true); }, 1, true },
        { "an abstract socket that accepts connections", [&] { return std::make_shared<BoundSocket> ("@" + socket, true); }, 1, true },
        { "the lock file of an ended process", [&] { return lockFileOf (lock, endedProcess()); }, 0 },
        { "a socket file no one listens on", [&] { return std::make_shared<BoundSocket> (socket, false); }, 0, true },
        { "the only number held", [&] { return lockFileOf (lock, ::getpid()); }, -1, false, 1, "Xvfb",
          "no display number from" },
        { "no server program", [] { return std::shared_ptr<void>(); }, -1, false, 2, "torva-no-such-server",
          "torva-no-such-server is not on PATH" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto occupant = c.occupy();
        if (c.socket)
            EXPECT_EQ (DisplayNumberClaim::socketsInUse (number), c.expected == 1);

        privatedisplay::Display::Options options;
        options.lowest = options.first = number;
        options.count = c.count;
        options.program = c.program;
        const privatedisplay::Display display (options);

        if (c.expected < 0)
        {
            EXPECT_FALSE (display.isUp());
            EXPECT_NE (display.problem().find (c.problem), std::string::npos) << display.problem();
            continue;
        }
        ASSERT_TRUE (display.isUp()) << display.problem();
        EXPECT_EQ (display.name(), ":" + std::to_string (number + c.expected));
        EXPECT_TRUE (admitsItsOwnClient (display));
    }
}

// A display counts as started only once the program's own first connection is in: a
// server that dies before that is given up, and the next number tried.
TEST (PrivateDisplay, CountsAStartOnlyOnceItsFirstConnectionIsIn)
{
    std::vector<std::string> ready;
    privatedisplay::Display::Options options;
    options.beforeFirstConnection = [&] (const std::string& name)
    {
        ready.push_back (name);
        if (const pid_t server = serverOf (name); ready.size() == 1 && server > 0)
            ::kill (server, SIGKILL); // it can run no more code once this returns
    };

    const privatedisplay::Display display (options);
    ASSERT_TRUE (display.isUp()) << display.problem();
    ASSERT_EQ (ready.size(), 2u);
    EXPECT_EQ (display.name(), ready[1]);
    EXPECT_NE (display.name(), ready[0]);
    EXPECT_TRUE (admitsItsOwnClient (display));

    // The server killed outright left its socket file, which no one answers on.
    ::unlink (DisplayNumberClaim::socketPathOf (std::atoi (ready[0].c_str() + 1)).c_str());
}

// A program killed outright at the worst moment, when its server is ready and it has not
// connected yet, takes the server with it: nothing is left to hold the number. It was
// started with its standard error closed, as a program may be, and its display admits
// none but it all the same.
TEST (PrivateDisplay, EndsWithItsProgramKilledBeforeItsFirstConnection)
{
    const int number = numbersOfThisProcess();
    Holder holder ({ "hold", std::to_string (number) }, true);

    // The holder names its display from inside the moment before its first connection,
    // and waits there for its input to close.
    const auto name = Holder::read (holder.output, true);
    ASSERT_EQ (name, ":" + std::to_string (number));
    EXPECT_TRUE (isRefused (name));

    const pid_t server = serverOf (name);
    const int serverEnded = server > 0 ? (int) ::syscall (SYS_pidfd_open, server, 0) : -1;
    ASSERT_GE (serverEnded, 0);

    ::kill (holder.pid, SIGKILL);
    holder.status();

    pollfd ended { serverEnded, POLLIN, 0 };
    const bool serverGone = ::poll (&ended, 1, patienceMs) == 1;
    EXPECT_TRUE (serverGone) << "the server outlived its program";
    if (! serverGone)
        ::syscall (SYS_pidfd_send_signal, serverEnded, SIGKILL, nullptr, 0);
    ::close (serverEnded);

    struct stat status {};
    EXPECT_NE (::lstat (DisplayNumberClaim::socketPathOf (number).c_str(), &status), 0) << "the server left its socket behind";

    // A program killed outright cannot remove its lock file; the next claimant would find
    // it stale. This one is removed here, so the suite leaves nothing behind.
    ::unlink (DisplayNumberClaim::lockPathOf (number).c_str());
}

// A test program that cannot have a display of its own stops at once and says why. It
// never falls back on the display its caller names: that one sees no connection.
TEST (PrivateDisplay, StopsAtOnceWithoutADisplayOfItsOwn)
{
    const int callers = numbersOfThisProcess();
    const BoundSocket callersDisplay (DisplayNumberClaim::socketPathOf (callers), true);
    ::fcntl (callersDisplay.fd, F_SETFL, O_NONBLOCK);
    Holder holder ({ "start", "/torva-no-such-folder" }, false, ":" + std::to_string (callers));

    const auto said = Holder::read (holder.errors, false);
    const int status = holder.status();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) != 0) << status;
    EXPECT_NE (said.find ("none could be started: Xvfb is not on PATH"), std::string::npos) << said;
    EXPECT_EQ (Holder::read (holder.output, false), "");

    const int connected = ::accept4 (callersDisplay.fd, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_LT (connected, 0) << "the program connected to its caller's display";
    if (connected >= 0)
        ::close (connected);
}

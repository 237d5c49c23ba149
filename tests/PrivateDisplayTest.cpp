// The display a test program runs on admits that program alone, lives exactly as long
// as the program, whatever other clients do, and is never another program's.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/DisplayHolderProcess.h"
#include "support/DisplayNumberClaim.h"
#include "support/DisplayProbes.h"
#include "support/EndingSignals.h"
#include "support/PrivateDisplay.h"

using privatedisplay::DisplayNumberClaim;

using namespace displayprobes;

namespace
{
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

// Where a case binds a socket before moving it onto a display's socket path.
std::string asideSocketPathOf (int number)
{
    return "/tmp/.torva-socket-" + std::to_string (number);
}

// Display numbers outside the range test programs search, for the cases that put things
// on numbers: a block of eight, whose first number this object claims while it lives,
// so that of programs running these cases side by side each keeps to its own block. A
// block with anything on its other numbers (a program killed outright leaves what it
// put there) is passed by: what is there may be another's.
class OwnedNumbers
{
public:
    OwnedNumbers()
    {
        for (int i = 0; i < blocks && claim == nullptr; ++i)
        {
            base = 1000 + (int) ((::getpid() + i) % blocks) * 8;
            claim = std::make_unique<DisplayNumberClaim> (base);
            if (claim->outcome() != DisplayNumberClaim::Outcome::claimed || ! isClear())
                claim.reset();
        }
        EXPECT_NE (claim, nullptr) << "no block of display numbers is free";
    }

    // The first of the seven numbers owned.
    int first() const { return base + 1; }

private:
    bool isClear() const
    {
        for (int number = first(); number < base + 8; ++number)
            if (identityOf (DisplayNumberClaim::lockPathOf (number)).exists() || identityOf (asideSocketPathOf (number)).exists()
                || identityOf (DisplayNumberClaim::socketPathOf (number)).exists() || DisplayNumberClaim::socketsInUse (number))
                return false;
        return true;
    }

    static constexpr int blocks = 5000;
    int base = 0;
    std::unique_ptr<DisplayNumberClaim> claim;
};

// A path removed when the test case ends, or when an ending signal ends the program.
class Removed
{
public:
    explicit Removed (const std::string& what) : owner (::getpid())
    {
        std::snprintf (path, sizeof path, "%s", what.c_str());
        endingsignals::add (removeOnSignal, this);
    }
    ~Removed()
    {
        ::unlink (path);
        endingsignals::remove (removeOnSignal, this);
    }

    Removed (const Removed&) = delete;
    Removed& operator= (const Removed&) = delete;

private:
    static void removeOnSignal (void* context)
    {
        if (auto* removed = static_cast<Removed*> (context); ::getpid() == removed->owner)
            ::unlink (removed->path);
    }

    pid_t owner;
    char path[sizeof (sockaddr_un::sun_path) + 16] = {}; // storage of its own, for the signal handler
};

// A unix socket at `path` (a leading '@' for the abstract namespace), listening or not;
// closed when the test case ends, and its file removed. Given `boundAs`, it is bound
// there and then moved to `path`, where the kernel's list of sockets does not show it.
struct BoundSocket
{
    BoundSocket (const std::string& path, bool listening, const std::string& boundAs = {})
    {
        if (path[0] != '@')
            file = std::make_unique<Removed> (path);
        const auto aside = boundAs.empty() ? nullptr : std::make_unique<Removed> (boundAs);
        const auto name = boundAs.empty() ? path : boundAs;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        name.copy (address.sun_path, name.size());
        if (name[0] == '@')
            address.sun_path[0] = 0;
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto size = (socklen_t) (offsetof (sockaddr_un, sun_path) + name.size() + (name[0] == '@' ? 0 : 1));
        const bool bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), size) == 0
                           && (! listening || ::listen (fd, SOMAXCONN) == 0)
                           && (boundAs.empty() || ::rename (boundAs.c_str(), path.c_str()) == 0);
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
    }

    int fd = -1;
    std::unique_ptr<Removed> file;
};

// A lock file at `path` holding `pid`, as X servers write them.
std::shared_ptr<Removed> lockFileOf (const std::string& path, long pid)
{
    auto removed = std::make_shared<Removed> (path);
    std::ofstream (path) << std::string (10 - std::to_string (pid).size(), ' ') << pid << "\n";
    return removed;
}

std::shared_ptr<Removed> namedPipe (const std::string& path)
{
    auto removed = std::make_shared<Removed> (path);
    EXPECT_EQ (::mkfifo (path.c_str(), 0644), 0) << path;
    return removed;
}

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
// something on numbers outside the range test programs use, then starts a display that
// may take one of them or a later one.
TEST (PrivateDisplay, PassesByNumbersItCannotHaveAndTakesOverLeftovers)
{
    const OwnedNumbers numbers;
    const int number = numbers.first();
    const auto lockOf = [&] (int offset) { return DisplayNumberClaim::lockPathOf (number + offset); };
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
        { "a named pipe as the lock file", [&] { return namedPipe (lockOf (0)); }, 1 },
        { "the lock file of a running process", [&] { return lockFileOf (lockOf (0), ::getpid()); }, 1 },
        { "three numbers held, more than the failed starts allowed",
          [&]
          {
              return std::make_shared<std::vector<std::shared_ptr<Removed>>> (std::vector<std::shared_ptr<Removed>> {
                  lockFileOf (lockOf (0), ::getpid()), lockFileOf (lockOf (1), ::getpid()), lockFileOf (lockOf (2), ::getpid()) });
          },
          3, false, 4 },
        { "a socket file that accepts connections", [&] { return std::make_shared<BoundSocket> (socket, true); }, 1, true },
        { "an abstract socket that accepts connections", [&] { return std::make_shared<BoundSocket> ("@" + socket, true); }, 1, true },
        // As a server in another network namespace sharing the socket folder: the kernel's
        // list here shows no socket at the path, yet one answers there.
        { "an accepting socket the kernel lists under another name",
          [&] { return std::make_shared<BoundSocket> (socket, true, asideSocketPathOf (number)); }, 1, true },
        { "the lock file of an ended process", [&] { return lockFileOf (lockOf (0), endedProcess()); }, 0 },
        { "a socket file no one listens on", [&] { return std::make_shared<BoundSocket> (socket, false); }, 0, true },
        { "the only number held", [&] { return lockFileOf (lockOf (0), ::getpid()); }, -1, false, 1, "Xvfb",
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

// A claim removes the lock file it wrote when it ends, and never one that another
// claimant, finding it stale by mistake, has put in its place.
TEST (PrivateDisplay, AClaimRemovesOnlyTheLockFileItWrote)
{
    const OwnedNumbers numbers;
    const auto lock = DisplayNumberClaim::lockPathOf (numbers.first());

    for (const bool replaced : { false, true })
    {
        SCOPED_TRACE (replaced ? "replaced by another claimant" : "its own");
        std::shared_ptr<Removed> replacement;
        {
            const DisplayNumberClaim claim (numbers.first());
            ASSERT_EQ (claim.outcome(), DisplayNumberClaim::Outcome::claimed);
            if (replaced)
            {
                // Made whole first and then moved into place, as a claimant does.
                const auto made = lockFileOf (lock + ".new", ::getpid());
                ASSERT_EQ (::rename ((lock + ".new").c_str(), lock.c_str()), 0);
                replacement = std::make_shared<Removed> (lock);
            }
        }
        EXPECT_EQ (identityOf (lock).exists(), replaced);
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
        const pid_t server = serverOf (name);
        if (ready.size() != 1 || server <= 0)
            return;

        // Killed outright, the server can run no more code once this returns, and leaves
        // its socket file. That is removed here, while the number is still this display's:
        // once it is given up, another program may take it and put its own socket there.
        const auto socket = DisplayNumberClaim::socketPathOf (std::atoi (name.c_str() + 1));
        const auto itsSocket = identityOf (socket);
        const EndWatch serverEnds (server);
        ::kill (server, SIGKILL);
        EXPECT_TRUE (serverEnds.endsWithinPatience());
        if (itsSocket.exists() && identityOf (socket) == itsSocket)
            ::unlink (socket.c_str());
    };

    const privatedisplay::Display display (options);
    ASSERT_TRUE (display.isUp()) << display.problem();
    ASSERT_EQ (ready.size(), 2u);
    EXPECT_EQ (display.name(), ready[1]);
    EXPECT_NE (display.name(), ready[0]);
    EXPECT_TRUE (admitsItsOwnClient (display));
}

// A program killed outright at the worst moment, when its server is ready and it has not
// connected yet, takes the server with it: nothing is left to hold the number. It was
// started with its standard error closed, as a program may be, and its display admits
// none but it all the same.
TEST (PrivateDisplay, EndsWithItsProgramKilledBeforeItsFirstConnection)
{
    const OwnedNumbers numbers;
    const int number = numbers.first();
    DisplayHolderProcess holder ({ "hold", std::to_string (number) }, { STDERR_FILENO });

    // The holder names its display from inside the moment before its first connection,
    // and waits there for its input to close.
    const auto name = holder.readLine();
    ASSERT_EQ (name, ":" + std::to_string (number));
    EXPECT_TRUE (isRefused (name));

    const EndWatch serverEnds (serverOf (name));
    ASSERT_TRUE (serverEnds.isWatching());
    holder.signal (SIGKILL);
    holder.ending();

    EXPECT_TRUE (serverEnds.endsWithinPatience()) << "the server outlived its program";
    EXPECT_FALSE (identityOf (DisplayNumberClaim::socketPathOf (number)).exists()) << "the server left its socket behind";

    // A program killed outright cannot remove its lock file; the next claimant would find
    // it stale. This one is on a number of this test's own, and removed here, so the
    // suite leaves nothing behind.
    ::unlink (DisplayNumberClaim::lockPathOf (number).c_str());
}

// A test program that cannot have a display of its own stops at once and says why. It
// never falls back on the display its caller names: that one sees no connection from it.
// Others may connect there (programs that look for displays try every socket in the
// folder), so connections are told apart by the peer's process.
TEST (PrivateDisplay, StopsAtOnceWithoutADisplayOfItsOwn)
{
    const OwnedNumbers numbers;
    const BoundSocket callersDisplay (DisplayNumberClaim::socketPathOf (numbers.first()), true);
    ::fcntl (callersDisplay.fd, F_SETFL, O_NONBLOCK);
    DisplayHolderProcess holder ({ "start", "/torva-no-such-folder" }, {}, ":" + std::to_string (numbers.first()));
    const pid_t program = holder.pid();

    const auto said = holder.readErrors();

    int fromTheProgram = 0;
    for (int connected; (connected = ::accept4 (callersDisplay.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
    {
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt (connected, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid == program)
            ++fromTheProgram;
        ::close (connected);
    }
    EXPECT_EQ (fromTheProgram, 0) << "the program connected to its caller's display";

    const auto status = holder.ending();
    ASSERT_TRUE (status.has_value()) << "the program did not end";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) != 0) << *status;
    EXPECT_NE (said.find ("none could be started: Xvfb is not on PATH"), std::string::npos) << said;
    EXPECT_EQ (holder.readOutput(), "");
}

#include "support/PrivateDisplay.h"

#include "support/DisplayNumberClaim.h"
#include "support/EndingSignals.h"

#include <X11/Xauth.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace privatedisplay
{
namespace
{
// Servers that fail to start on numbers that looked free before the search gives up:
// a number lost to a server that keeps no lock file is passed by, not counted.
constexpr int failuresAllowed = 3;

// How long a server may take to say it is ready before it counts as failed.
constexpr int readyTimeoutMs = 60000;

// The path of an executable `name`, found as a shell finds it, or empty.
std::string findProgram (const std::string& name)
{
    const auto runnable = [] (const std::string& path)
    {
        struct stat status {};
        return ::stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode) && ::access (path.c_str(), X_OK) == 0;
    };

    if (name.find ('/') != std::string::npos)
        return runnable (name) ? name : std::string();

    const char* path = std::getenv ("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();)
    {
        const auto end = std::min (folders.find (':', start), folders.size());
        const auto folder = folders.substr (start, end - start);
        const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
        if (runnable (candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

// `fd`, or a copy of it numbered 3 or higher when it is one of the standard streams'
// numbers (free when the program was started with that stream closed): the server gets
// its own standard streams in those places, so a descriptor it inherits must not be
// there.
int aboveStandardStreams (int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl (fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close (fd);
    return moved;
}

// A new authority file holding `cookie` for display `number`, or -1. It is a file in
// memory, reached as /dev/fd/N by this process and by the server, which inherits it, so
// it never appears on disk and nothing of it is left behind even when the process is
// killed.
int makeAuthority (int number, unsigned char (&cookie)[16])
{
    const int fd = aboveStandardStreams (::memfd_create ("torva-xauthority", MFD_CLOEXEC));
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

// The display number the server writes to the pipe once it accepts connections, or -1
// when it ends or stays silent first.
int readDisplayNumber (int fd)
{
    std::string text;
    for (;;)
    {
        pollfd ready { fd, POLLIN, 0 };
        const int polled = ::poll (&ready, 1, readyTimeoutMs);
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

// The last line of what the server wrote to `fd`, which names why it failed.
std::string lastLine (int fd)
{
    struct stat status {};
    if (fd < 0 || ::fstat (fd, &status) != 0)
        return {};
    char text[1024] = {};
    const auto from = std::max<off_t> (0, status.st_size - (off_t) sizeof text + 1);
    const auto got = ::pread (fd, text, sizeof text - 1, from);
    std::string lines (text, (size_t) std::max<ssize_t> (0, got));
    while (! lines.empty() && (lines.back() == '\n' || lines.back() == ' '))
        lines.pop_back();
    const auto start = lines.rfind ('\n');
    return start == std::string::npos ? lines : lines.substr (start + 1);
}

// In the child between fork and exec, where only async-signal-safe calls may be made.
[[noreturn]] void becomeServer (const char* path, char* const* arguments, pid_t parent, std::initializer_list<int> inherited,
                                int output)
{
    // The system ends the server (with SIGTERM, after which it removes its sockets) when
    // the thread that started it ends, however that ends: a kill -9 included. Should that
    // thread have ended already, the server is not started at all.
    if (::prctl (PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
        ::_exit (127);

    // A process group of its own: Ctrl-C at a terminal or in a debugger reaches the test
    // program only, and the server ends when the program does.
    ::setpgid (0, 0);
    sigset_t none;
    ::sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);

    // It inherits the descriptors it is given and no other of the program's.
    if (::close_range (STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    {
        rlimit open {};
        const auto limit = ::getrlimit (RLIMIT_NOFILE, &open) == 0 ? std::min<rlim_t> (open.rlim_cur, 65536) : 1024;
        for (int fd = STDERR_FILENO + 1; fd < (int) limit; ++fd)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }
    for (const int fd : inherited)
        ::fcntl (fd, F_SETFD, 0);

    // Its start-up chatter stays out of the tests' output; what it says on stderr is
    // kept, to name the cause should it fail.
    const int nothing = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2 (nothing, STDIN_FILENO);
    ::dup2 (nothing, STDOUT_FILENO);
    ::dup2 (output >= 0 ? output : nothing, STDERR_FILENO);

    ::execve (path, arguments, environ);
    ::_exit (127);
}
} // namespace

Display::Display (Options options) : owner (::getpid())
{
    // From here on an ending signal ends whatever server this object runs.
    endingsignals::add (endServerOnSignal, this);

    const auto programPath = findProgram (options.program);
    if (programPath.empty())
    {
        why = options.program + " is not on PATH (Debian's package xvfb has it)";
        return;
    }

    std::string failures;
    int failed = 0;
    const int offset = ((options.first - options.lowest) % options.count + options.count) % options.count;
    for (int i = 0; i < options.count && failed < failuresAllowed; ++i)
    {
        const int number = options.lowest + (offset + i) % options.count;
        claim = std::make_unique<DisplayNumberClaim> (number);
        if (claim->outcome() == DisplayNumberClaim::Outcome::taken)
            continue;
        if (claim->outcome() == DisplayNumberClaim::Outcome::impossible)
        {
            why = claim->problem();
            claim.reset();
            return;
        }

        const auto started = startOn (number, programPath, options);
        if (started == Start::up)
            return;
        claim.reset();
        if (started == Start::cannotRun)
        {
            displayName.clear();
            return;
        }

        // A server that keeps no lock file may have taken the number meanwhile.
        if (DisplayNumberClaim::socketsInUse (number))
            continue;
        failures += (failures.empty() ? "" : "; ") + why;
        ++failed;
    }

    claim.reset();
    displayName.clear();
    why = failed == failuresAllowed ? "the server failed to start " + std::to_string (failed) + " times: " + failures
                                    : "no display number from :" + std::to_string (options.lowest) + " to :"
                                          + std::to_string (options.lowest + options.count - 1) + " is free"
                                          + (failures.empty() ? "" : " (the server failed to start " + failures + ")");
}

Display::~Display()
{
    if (::getpid() != owner)
        return;

    if (connection != nullptr)
        ::xcb_disconnect (static_cast<xcb_connection_t*> (connection));
    end();
    claim.reset();
    if (authority >= 0)
        ::close (authority);
    endingsignals::remove (endServerOnSignal, this);
}

std::string Display::authorityPath() const
{
    return authority >= 0 ? descriptorPath (authority) : std::string();
}

void Display::end()
{
    if (::getpid() != owner)
        return;
    endServer();
    if (claim != nullptr)
        claim->release();
}

Display::Start Display::startOn (int number, const std::string& programPath, const Options& options)
{
    displayName = ":" + std::to_string (number);
    if (::getrandom (cookie, sizeof cookie, 0) != (ssize_t) sizeof cookie
        || (authority = makeAuthority (number, cookie)) < 0)
    {
        why = std::string ("no authority file can be made: ") + std::strerror (errno);
        return Start::cannotRun;
    }

    auto started = launch (number, programPath);
    if (started == Start::up)
    {
        if (options.beforeFirstConnection)
            options.beforeFirstConnection (displayName);
        if (connectFirst())
            return Start::up;

        why = "this program's first connection to " + displayName + " failed";
        endServer();
        started = Start::failed;
    }

    ::close (authority);
    authority = -1;
    return started;
}

// Runs the server on display `number`, admitting only clients with the cookie in the
// authority file, and waits until it accepts connections.
Display::Start Display::launch (int number, const std::string& programPath)
{
    int ready[2];
    if (::pipe2 (ready, O_CLOEXEC) != 0)
    {
        why = std::string ("no pipe can be made: ") + std::strerror (errno);
        return Start::cannotRun;
    }
    ready[1] = aboveStandardStreams (ready[1]);
    if (ready[1] < 0)
    {
        ::close (ready[0]);
        why = std::string ("no pipe can be made: ") + std::strerror (errno);
        return Start::cannotRun;
    }
    const int output = aboveStandardStreams (::memfd_create ("torva-xvfb-output", MFD_CLOEXEC));

    // No -terminate: with it the server ends when its last client leaves, and a client it
    // refuses counts as one. -noreset keeps its atoms when clients come and go.
    const auto numberText = ":" + std::to_string (number);
    const auto readyText = std::to_string (ready[1]);
    const auto authorityText = descriptorPath (authority);
    const char* const arguments[] = { "Xvfb", numberText.c_str(), "-displayfd", readyText.c_str(), "-auth", authorityText.c_str(),
                                      "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset", nullptr };

    const pid_t parent = ::getpid();
    pid_t child = -1;
    {
        // No ending signal comes between the server's start and its being recorded for
        // the undo work.
        const endingsignals::Held held;
        child = ::fork();
        if (child == 0)
            becomeServer (programPath.c_str(), const_cast<char* const*> (arguments), parent, { ready[1], authority }, output);
        if (child > 0)
            server = child;
    }
    ::close (ready[1]);

    if (child < 0)
    {
        why = std::string ("no process can be started: ") + std::strerror (errno);
        ::close (ready[0]);
        if (output >= 0)
            ::close (output);
        return Start::cannotRun;
    }

    const int reported = readDisplayNumber (ready[0]);
    ::close (ready[0]);
    if (reported == number)
    {
        if (output >= 0)
            ::close (output);
        return Start::up;
    }

    const int status = endServer();
    const auto said = lastLine (output);
    if (output >= 0)
        ::close (output);

    if (WIFEXITED (status) && WEXITSTATUS (status) == 127 && said.empty())
    {
        why = programPath + " could not be run";
        return Start::cannotRun;
    }
    why = "on " + numberText + ", " + (said.empty() ? "it ended before it was ready" : "it said \"" + said + "\"");
    return Start::failed;
}

// The process's first connection, made with the cookie itself, so it depends on nothing
// in the environment. A bare virtual display (no window manager) has not interned the
// window-manager atoms that the framework looks up without creating them, and putting
// a component on the desktop then fails with an X error: they are interned here.
bool Display::connectFirst()
{
    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    xcb_auth_info_t credentials { sizeof cookieName - 1, cookieName, sizeof cookie, reinterpret_cast<char*> (cookie) };
    auto* first = ::xcb_connect_to_display_with_auth_info (displayName.c_str(), &credentials, nullptr);
    if (::xcb_connection_has_error (first) != 0)
    {
        ::xcb_disconnect (first);
        return false;
    }

    std::vector<xcb_intern_atom_cookie_t> requests;
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        requests.push_back (::xcb_intern_atom (first, 0, (uint16_t) std::strlen (atom), atom));

    bool interned = true;
    for (const auto request : requests)
    {
        auto* reply = ::xcb_intern_atom_reply (first, request, nullptr);
        interned = interned && reply != nullptr;
        std::free (reply);
    }
    if (! interned)
    {
        ::xcb_disconnect (first);
        return false;
    }
    connection = first;
    return true;
}

int Display::endServer()
{
    int status = 0;
    if (const pid_t running = server.exchange (-1); running > 0)
    {
        ::kill (running, SIGTERM);
        while (::waitpid (running, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    return status;
}

void Display::endServerOnSignal (void* context)
{
    // Not in a child between fork and exec, whose copy names the parent's server.
    if (auto* display = static_cast<Display*> (context); ::getpid() == display->owner)
        display->endServer();
}

void start (std::function<void (const std::string& name)> beforeFirstConnection)
{
    // Taken over before the server starts, so that an ending signal at any moment of
    // the start leaves no server and no lock file.
    endingsignals::takeOver();

    Display::Options options;
    options.first = lowestNumber + (int) (::getpid() % numbersInUse);
    options.beforeFirstConnection = std::move (beforeFirstConnection);
    static Display display (options);
    if (! display.isUp())
    {
        std::fprintf (stderr,
                      "error: this test program needs an X display of its own, and none could be started: %s.\n"
                      "It never uses another display, so it stops here.\n",
                      display.problem().c_str());
        std::exit (EXIT_FAILURE);
    }

    ::setenv ("XAUTHORITY", display.authorityPath().c_str(), 1);
    ::setenv ("DISPLAY", display.name().c_str(), 1);

    // The framework loads libX11 when it first connects and unloads it when it shuts
    // down. libX11 keeps what it makes once per process (input method and locale
    // tables) in its globals; once the library is gone a leak checker would report all
    // of it. Loaded here for good, it stays, as it does in a program linked to it.
    ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}
} // namespace privatedisplay

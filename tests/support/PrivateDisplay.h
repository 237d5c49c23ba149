#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

// Gives a test program a virtual X display of its own, so nothing one test does to a
// display (windows, the pointer, the keyboard focus, interned atoms) can reach a test
// running beside it, as ctest -j runs them, and nothing else on the machine can reach
// the tests' display or end it.
namespace privatedisplay
{
// Display numbers below this are left to desktops, remote sessions and the programs
// that fall back on ":0" when DISPLAY is unset.
inline constexpr int lowestNumber = 100;
inline constexpr int numbersInUse = 800;

class DisplayNumberClaim;

// An Xvfb server of this process's own, on a display number claimed by its lock file
// and sockets. It admits only clients holding a cookie made fresh for it, kept in an
// authority file that exists only in memory, open in this process (authorityPath()) and
// in the server. It counts as started only once this process's own first connection is
// in; that connection stays open while the server runs. No client can end the server:
// it runs until this object ends it, until an ending signal that nothing else handles
// ends the program (once ending signals are taken over: EndingSignals.h), or until the
// thread that made it ends, however that happens (a kill -9 included), when the system
// ends the server.
class Display
{
public:
    struct Options
    {
        // The numbers tried: `first`, then upwards, wrapping round within
        // [lowest, lowest + count).
        int lowest = lowestNumber;
        int count = numbersInUse;
        int first = lowestNumber;

        // The server program, looked for on PATH.
        std::string program = "Xvfb";

        // Runs with the display's name (":N") each time a server has said it is ready,
        // before this process first connects to it.
        std::function<void (const std::string& name)> beforeFirstConnection;
    };

    explicit Display (Options options);
    ~Display();

    Display (const Display&) = delete;
    Display& operator= (const Display&) = delete;

    bool isUp() const { return server.load() > 0; }
    const std::string& name() const { return displayName; }
    std::string authorityPath() const;

    // Ends the server and removes the lock file, in the process that made them only.
    // Safe in a signal handler.
    void end();

    // Why no display could be had, when isUp() is false.
    const std::string& problem() const { return why; }

private:
    enum class Start
    {
        up,
        failed,    // on this number; another may do
        cannotRun  // on any number
    };

    Start startOn (int number, const std::string& programPath, const Options& options);
    Start launch (int number, const std::string& programPath);
    bool connectFirst();
    int endServer(); // the server's exit status, or 0 when none ran
    static void endServerOnSignal (void* display);

    pid_t owner = -1;
    std::atomic<pid_t> server { -1 };
    int authority = -1;
    unsigned char cookie[16] = {};
    void* connection = nullptr;
    std::unique_ptr<DisplayNumberClaim> claim;
    std::string displayName;
    std::string why;
};

// Gives this process its display for the rest of its life and points DISPLAY and
// XAUTHORITY at it. The ending signals are taken over first: one that nothing else
// handles, at any moment from here on, ends the server and removes its lock file before
// it takes its course. When no display of its own can be had, it says why and ends the
// process with a failing status: the tests never fall back on another display. Call it
// early in main, before the framework opens its connection. `beforeFirstConnection`
// is as in Display::Options.
void start (std::function<void (const std::string& name)> beforeFirstConnection = {});
} // namespace privatedisplay

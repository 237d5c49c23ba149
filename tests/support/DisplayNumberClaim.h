#pragma once

#include <string>
#include <sys/types.h>

namespace privatedisplay
{
// Claims X display number `number` the way X servers do, so that programs looking for a
// free number (xvfb-run, startx, other test programs) pass it by and it passes theirs:
// first its lock file, /tmp/.X<number>-lock, which appears whole, holding this process's
// id, or not at all when it exists already; then a look at the number's sockets, which
// must not accept connections. The lock file is removed again when the claim ends, or
// when an ending signal ends the program, by the process that made it only.
class DisplayNumberClaim
{
public:
    enum class Outcome
    {
        claimed,
        taken,      // another program holds the number, or may: it is passed by
        impossible  // no lock file can be written at all; `problem` says why
    };

    explicit DisplayNumberClaim (int number);
    ~DisplayNumberClaim();

    DisplayNumberClaim (const DisplayNumberClaim&) = delete;
    DisplayNumberClaim& operator= (const DisplayNumberClaim&) = delete;

    Outcome outcome() const { return result; }
    const std::string& problem() const { return why; }

    // Removes the lock file, if it is still the one this claim wrote; only the process
    // that made the claim does. Safe in a signal handler.
    void release();

    // Whether another server holds the number's file socket or abstract socket, or
    // something that a server could not take over sits where the file socket goes.
    static bool socketsInUse (int number);

    // Where the number's lock file and file socket go.
    static std::string lockPathOf (int number);
    static std::string socketPathOf (int number);

private:
    void claim (const std::string& path);
    static void releaseOnSignal (void* claim);

    Outcome result = Outcome::taken;
    std::string why;
    pid_t owner = -1;
    char lockFile[64] = {}; // storage of its own, so that a signal handler may remove it
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
};
} // namespace privatedisplay

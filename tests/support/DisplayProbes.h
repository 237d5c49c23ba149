#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>

// What the display tests look at from outside a display: its socket, its server, the
// files it leaves, and the processes that end.
namespace displayprobes
{
// A generous bound on waits that end at once when things work; reaching one fails the
// test instead of holding ctest until its time-out.
inline constexpr int patienceMs = 60000;

// A connection to the file socket of `display` (":N"), or -1.
int connectToSocketOf (const std::string& display);

// Connects to `display` as a client without credentials and reads until the server has
// refused it and closed the connection: by then the server has seen the client come and
// go, whatever it makes of that. True when it was refused.
bool isRefused (const std::string& display);

// The process that listens on `display`'s socket, as the kernel tells its peers, or -1.
pid_t serverOf (const std::string& display);

// Which file a path names, so that a test can tell the file it saw from one that another
// program has put in its place since: a file made after another was removed may get the
// same inode number, but not the same change time.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed {};

    bool exists() const { return inode != 0; }
    bool operator== (const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};
FileIdentity identityOf (const std::string& path);

// A watch on the end of a process (any process, not only a child), opened while the
// process is known to run, so that its number, reused later, cannot mislead it.
class EndWatch
{
public:
    explicit EndWatch (pid_t pid);
    ~EndWatch();

    EndWatch (const EndWatch&) = delete;
    EndWatch& operator= (const EndWatch&) = delete;

    bool isWatching() const { return fd >= 0; }

    // Whether the process ends within the patience; one that does not is killed. False
    // when it could not be watched. A child that has ended is not reaped.
    bool endsWithinPatience() const;

private:
    int fd = -1;
};
} // namespace displayprobes

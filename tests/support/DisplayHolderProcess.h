#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The display holder (tests/display-holder, a test program's stand-in) run as a child
// with the words given. Its stdin is a pipe this object holds open, its stdout and stderr
// pipes this object reads, except for the standard streams it is started without. It
// starts with the ending signals at their default actions and none blocked, as from a
// terminal, whatever this program was started with. Still running when the object ends,
// it is killed.
class DisplayHolderProcess
{
public:
    // `display`, when given, is the DISPLAY it is started with.
    DisplayHolderProcess (std::vector<std::string> words, std::initializer_list<int> closedStreams = {},
                          const std::string& display = {});
    ~DisplayHolderProcess();

    DisplayHolderProcess (const DisplayHolderProcess&) = delete;
    DisplayHolderProcess& operator= (const DisplayHolderProcess&) = delete;

    pid_t pid() const { return child; }

    // What it writes to stdout up to the end of a line, or until it ends.
    std::string readLine() const { return read (output, true); }
    // All it writes to stdout, or to stderr, until it ends.
    std::string readOutput() const { return read (output, false); }
    std::string readErrors() const { return read (errors, false); }

    void closeInput();
    // Sends it signal `number`, while it has not been waited for.
    void signal (int number);

    // Its wait status once it has ended, or nothing when it does not end within the
    // patience (then it is killed) or never started.
    std::optional<int> ending();

private:
    static std::string read (int fd, bool oneLine);

    pid_t child = -1;
    int input = -1, output = -1, errors = -1;
};

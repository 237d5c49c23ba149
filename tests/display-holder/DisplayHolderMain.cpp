// A test program's stand-in, run by the display tests in one of these ways:
//   hold NUMBER        starts a private display on NUMBER and, in the moment between its
//                      server saying it is ready and this program's first connection,
//                      writes the display's name to stdout and waits there until stdin
//                      closes;
//   start PATH [pause] begins as a test program does, looking for the server on PATH,
//                      writes its display's name and its temporary folder to stdout
//                      (with `pause`, already in the moment before its first
//                      connection), waits until stdin closes and ends. It ends with
//                      status 3 when a standard stream it was started without is
//                      anything but /dev/null once it has begun, or when one it was
//                      started with has changed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "support/PrivateDisplay.h"
#include "support/TestProgramStart.h"

namespace
{
void waitForInputToClose()
{
    char ignored = 0;
    while (::read (STDIN_FILENO, &ignored, 1) > 0)
    {
    }
}

void say (const std::string& displayName)
{
    const char* temporary = std::getenv ("TMPDIR");
    std::printf ("%s %s\n", displayName.c_str(), temporary != nullptr ? temporary : "");
    std::fflush (stdout);
}

struct Stream
{
    bool open = false;
    struct stat status {};
};

Stream streamAt (int fd)
{
    Stream stream;
    stream.open = ::fstat (fd, &stream.status) == 0;
    return stream;
}

int hold (int number)
{
    privatedisplay::Display::Options options;
    options.lowest = options.first = number;
    options.count = 1;
    options.beforeFirstConnection = [] (const std::string& name)
    {
        std::printf ("%s\n", name.c_str());
        std::fflush (stdout);
        waitForInputToClose();
    };
    const privatedisplay::Display display (options);
    if (! display.isUp())
        std::fprintf (stderr, "no display: %s\n", display.problem().c_str());
    return display.isUp() ? 0 : 1;
}

int start (bool pause)
{
    Stream before[3];
    for (int fd = 0; fd < 3; ++fd)
        before[fd] = streamAt (fd);

    if (pause)
        testprogram::begin ([] (const std::string& name)
                            {
                                say (name);
                                waitForInputToClose();
                            });
    else
        testprogram::begin();

    for (int fd = 0; fd < 3; ++fd)
    {
        const auto now = streamAt (fd);
        const bool kept = before[fd].open ? now.open && now.status.st_dev == before[fd].status.st_dev
                                                && now.status.st_ino == before[fd].status.st_ino
                                          : now.open && S_ISCHR (now.status.st_mode) && now.status.st_rdev == ::makedev (1, 3);
        if (! kept)
        {
            std::fprintf (stderr, "standard stream %d is not what it should be\n", fd);
            return 3;
        }
    }

    if (! pause)
        say (std::getenv ("DISPLAY"));
    waitForInputToClose();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "hold") == 0)
        return hold (std::atoi (argv[2]));

    if ((argc == 3 || (argc == 4 && std::strcmp (argv[3], "pause") == 0)) && std::strcmp (argv[1], "start") == 0)
    {
        ::setenv ("PATH", argv[2], 1);
        return start (argc == 4);
    }

    std::fprintf (stderr, "usage: %s hold NUMBER | start PATH [pause]\n", argv[0]);
    return 2;
}

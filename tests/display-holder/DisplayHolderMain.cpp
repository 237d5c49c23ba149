// A test program's stand-in, run by the display test in one of two ways:
//   hold NUMBER  starts a private display on NUMBER and, in the moment between its
//                server saying it is ready and this program's first connection, writes
//                the display's name to stdout and waits there until stdin closes;
//   start PATH   gives itself a display as a test program does, looking for the server
//                on PATH, and writes the display's name to stdout.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "support/PrivateDisplay.h"

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "start") == 0)
    {
        ::setenv ("PATH", argv[2], 1);
        privatedisplay::start();
        std::printf ("%s\n", std::getenv ("DISPLAY"));
        return 0;
    }
    if (argc != 3 || std::strcmp (argv[1], "hold") != 0)
    {
        std::fprintf (stderr, "usage: %s hold NUMBER | start PATH\n", argv[0]);
        return 2;
    }

    privatedisplay::Display::Options options;
    options.lowest = options.first = std::atoi (argv[2]);
    options.count = 1;
    options.beforeFirstConnection = [] (const std::string& name)
    {
        std::printf ("%s\n", name.c_str());
        std::fflush (stdout);
        char ignored = 0;
        while (::read (STDIN_FILENO, &ignored, 1) > 0)
        {
        }
    };
    const privatedisplay::Display display (options);
    if (! display.isUp())
        std::fprintf (stderr, "no display: %s\n", display.problem().c_str());
    return display.isUp() ? 0 : 1;
}

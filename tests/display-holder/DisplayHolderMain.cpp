// Starts a private display and, in the moment between its server saying it is ready and
// this program's first connection, writes the display's name to stdout and waits there
// until stdin closes. A test kills it in that moment to see the server end with it.

#include <cstdio>
#include <unistd.h>

#include "support/PrivateDisplay.h"

int main()
{
    privatedisplay::Display::Options options;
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

#include "support/TestProgramStart.h"

#include "support/EndingSignals.h"
#include "support/PrivateDisplay.h"
#include "support/PrivateTemporaryFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace testprogram
{
namespace
{
void openMissingStandardStreams()
{
    // Taken lowest first, so each /dev/null opened lands on the number that is free.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl (fd, F_GETFD) < 0 && errno == EBADF && ::open ("/dev/null", O_RDWR) != fd)
            std::_Exit (EXIT_FAILURE); // nothing can be said: there is nowhere to say it
}
} // namespace

void begin (std::function<void (const std::string& displayName)> beforeFirstConnection)
{
    openMissingStandardStreams();
    endingsignals::takeOver();

    static PrivateTemporaryFolder temporary;
    if (temporary.path()[0] == 0)
    {
        std::fprintf (stderr, "error: this test program needs a temporary folder of its own: %s.\n",
                      temporary.problem().c_str());
        std::exit (EXIT_FAILURE);
    }

    privatedisplay::start (std::move (beforeFirstConnection));
}
} // namespace testprogram

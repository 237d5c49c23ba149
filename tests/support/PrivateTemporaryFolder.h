#pragma once

#include <climits>
#include <string>
#include <sys/types.h>

// A folder of the program's own for everything temporary, made under TMPDIR (or /tmp)
// and named by TMPDIR while the object lives, so that the temporary files and folders
// the program and the framework make (data folders among them) all land in it. It is
// removed, with all in it, when the object ends and when an ending signal ends the
// program (EndingSignals.h), by the process that made it only.
class PrivateTemporaryFolder
{
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder();

    PrivateTemporaryFolder (const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator= (const PrivateTemporaryFolder&) = delete;

    // Empty when it could not be made; then `problem` says why and TMPDIR is as it was.
    const char* path() const { return folder; }
    const std::string& problem() const { return why; }

    // Removes the folder and all in it, without following links into other folders.
    // Safe in a signal handler.
    void remove();

private:
    static void removeOnSignal (void* folder);

    pid_t owner = -1;
    char folder[PATH_MAX] = {}; // storage of its own, so that a signal handler may read it
    std::string why;
    std::string previous;
    bool hadPrevious = false;
};

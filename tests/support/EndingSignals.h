#pragma once

#include <csignal>

// What a test program undoes when a signal ends it: an ending signal (Ctrl-C, a kill, a
// crash) runs the undo work registered here, then ends the program as the signal would
// have. Whatever a test program makes outside itself (its display's server and lock file,
// its temporary folder) registers the work that removes it, so that only a kill -9 can
// leave something behind.
namespace endingsignals
{
// Runs inside a signal handler, possibly while the thread it interrupted is anywhere in
// its work: it may make only async-signal-safe calls, and must be safe to run twice.
using Undo = void (*) (void* context);

// Takes over the ending signals that nothing else handles (a signal the program was
// started ignoring stays ignored). Once per process; later calls do nothing. Call it
// before anything is registered that must be undone.
void takeOver();

// Registers `undo (context)` to run on an ending signal until it is removed; the undo
// work registered runs each in turn, in no promised order. A handful of registrations
// are room enough; should they run out, false is returned and nothing is registered.
bool add (Undo undo, void* context);
void remove (Undo undo, void* context);

// Holds off the signals that can arrive from outside at any moment (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) in the calling thread while it lives, for a step that must not be
// cut in two: one that makes something outside the program and records it for the undo
// work. A signal that arrives meanwhile is delivered once the object ends.
class Held
{
public:
    Held();
    ~Held();

    Held (const Held&) = delete;
    Held& operator= (const Held&) = delete;

private:
    sigset_t previous; // the thread's signal mask before
};
} // namespace endingsignals

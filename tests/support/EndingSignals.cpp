#include "support/EndingSignals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>

namespace endingsignals
{
namespace
{
constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL };

// The signals that come from outside rather than from the program's own fault.
constexpr int signalsFromOutside[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

struct Registration
{
    std::atomic<Undo> undo { nullptr };
    std::atomic<void*> context { nullptr };
};

// Fixed storage: a signal handler can neither allocate nor take a lock.
Registration registrations[16];

// Marks a place taken while its context is being stored.
void reserved (void*) {}
std::atomic<bool> takenOver { false };

void onEndingSignal (int signal)
{
    for (auto& registration : registrations)
        if (const auto undo = registration.undo.load())
            undo (registration.context.load());

    // SA_RESETHAND gave the signal back its default action on entry, so this delivers it
    // once the handler returns and it ends the program as it would have.
    ::raise (signal);
}

sigset_t fromOutside()
{
    sigset_t set;
    ::sigemptyset (&set);
    for (const int signal : signalsFromOutside)
        ::sigaddset (&set, signal);
    return set;
}
} // namespace

void takeOver()
{
    if (takenOver.exchange (true))
        return;

    for (const int signal : endingSignals)
    {
        struct sigaction current {};
        if (::sigaction (signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
            || current.sa_handler != SIG_DFL)
            continue;

        struct sigaction handler {};
        handler.sa_handler = onEndingSignal;
        handler.sa_flags = SA_RESETHAND;
        // Other ending signals wait while the undo work runs, so it runs once.
        ::sigemptyset (&handler.sa_mask);
        for (const int other : endingSignals)
            ::sigaddset (&handler.sa_mask, other);
        ::sigaction (signal, &handler, nullptr);
    }
}

bool add (Undo undo, void* context)
{
    for (auto& registration : registrations)
    {
        Undo none = nullptr;
        if (! registration.undo.compare_exchange_strong (none, reserved))
            continue;
        // The context is in place before the handler can see the undo work.
        registration.context.store (context);
        registration.undo.store (undo);
        return true;
    }
    return false;
}

void remove (Undo undo, void* context)
{
    for (auto& registration : registrations)
        if (registration.undo.load() == undo && registration.context.load() == context)
            registration.undo.store (nullptr);
}

Held::Held()
{
    const auto set = fromOutside();
    ::pthread_sigmask (SIG_BLOCK, &set, &previous);
}

Held::~Held()
{
    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
}
} // namespace endingsignals

#include "support/BoundedRun.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
class WorkThread final : public juce::Thread
{
public:
    WorkThread (std::function<void()> w, size_t stackBytes)
        : juce::Thread ("bounded run", stackBytes), work (std::move (w)) {}

    void run() override
    {
        work();
        done.signal();
    }

    std::function<void()> work;
    juce::WaitableEvent done;
};
} // namespace

bool BoundedRun::finishes (std::function<void()> work, int timeoutMs, size_t stackBytes, Messages messages)
{
    auto thread = std::make_unique<WorkThread> (std::move (work), stackBytes);
    thread->startThread();

    // Called on the message thread, the wait can keep dispatching messages, so work
    // that needs the message thread for a moment goes on.
    const bool onMessageThread = messages == Messages::dispatch && juce::MessageManager::existsAndIsCurrentThread();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    bool finished = false;
    while (! finished && juce::Time::getMillisecondCounter() < deadline)
    {
        finished = thread->done.wait (onMessageThread ? 1 : timeoutMs);
        if (onMessageThread)
            juce::detail::dispatchNextMessageOnSystemQueue (true);
    }

    if (finished)
    {
        thread->stopThread (-1);
        return true;
    }

    // The thread is still running code that may never return; it is left alive (and
    // its object leaked) rather than destroyed under it.
    thread.release();
    return false;
}

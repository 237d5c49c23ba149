#include "support/BoundedRun.h"

#include <juce_core/juce_core.h>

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

bool BoundedRun::finishes (std::function<void()> work, int timeoutMs, size_t stackBytes)
{
    auto thread = std::make_unique<WorkThread> (std::move (work), stackBytes);
    thread->startThread();

    if (thread->done.wait (timeoutMs))
    {
        thread->stopThread (-1);
        return true;
    }

    // The thread is still running code that may never return; it is left alive (and
    // its object leaked) rather than destroyed under it.
    thread.release();
    return false;
}

#pragma once

#include <cstddef>
#include <functional>

// Runs work on a thread of its own with a small stack and waits for it at most a
// time limit, so a test sees unbounded recursion as a crash and a loop that never
// ends as a failure instead of a hang of the whole suite.
struct BoundedRun
{
    static constexpr size_t smallStackBytes = 512 * 1024;

    // What the message thread does while it waits for the work. Work that needs the
    // message thread for a moment (a hosted plug-in takes its lock) wants its messages
    // dispatched. Work that makes and destroys processors wants them held: a
    // processor's parameter tree runs a timer on the message thread, and its callback
    // must not run while the processor is destroyed on the other thread.
    enum class Messages { dispatch, hold };

    // True when the work finished within the limit. A run that did not finish leaves
    // its thread behind (it cannot be stopped safely); the test has failed anyway.
    static bool finishes (std::function<void()> work, int timeoutMs = 10000, size_t stackBytes = smallStackBytes,
                          Messages messages = Messages::dispatch);
};

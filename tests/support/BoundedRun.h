#pragma once

#include <cstddef>
#include <functional>

// Runs work on a thread of its own with a small stack and waits for it at most a
// time limit, so a test sees unbounded recursion as a crash and a loop that never
// ends as a failure instead of a hang of the whole suite.
struct BoundedRun
{
    static constexpr size_t smallStackBytes = 512 * 1024;

    // True when the work finished within the limit. On the message thread, messages
    // are dispatched while it waits. A run that did not finish leaves
    // its thread behind (it cannot be stopped safely); the test has failed anyway.
    static bool finishes (std::function<void()> work, int timeoutMs = 10000, size_t stackBytes = smallStackBytes);
};

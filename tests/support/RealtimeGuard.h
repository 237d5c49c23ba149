#pragma once

#include <cstdint>

// Counts heap allocations, frees and mutex locks made by the calling thread while a
// guard is alive on it. Used to prove that the audio path is real-time safe.
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    std::int64_t allocations() const;
    std::int64_t frees() const;
    std::int64_t locks() const;
};

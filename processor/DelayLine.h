#pragma once

#include <vector>

// A circular float buffer with a write position and a linearly interpolated read.
// Reads and writes are inline because the reverb runs about forty of them per
// stereo frame.
struct DelayLine
{
    std::vector<float> buffer;
    int writeIndex = 0;

    // Becomes max(n, 4) zeros, write position 0; old content is always discarded.
    void resize (int n)
    {
        buffer.assign ((size_t) (n < 4 ? 4 : n), 0.0f);
        writeIndex = 0;
    }

    int length() const noexcept { return (int) buffer.size(); }

    void write (float x) noexcept
    {
        const int length = (int) buffer.size();
        buffer[(size_t) writeIndex] = x;
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    // The sample `delay` positions behind the write position, interpolated linearly.
    // A delay of 1 read after a write returns the sample just written; a delay of 0
    // reads the oldest sample, the one the next write replaces.
    float read (float delay) const noexcept
    {
        const int length = (int) buffer.size();
        float pos = (float) writeIndex - delay;
        while (pos < 0.0f)
            pos += (float) length;

        // pos lies in [0, length] (the upper end only through rounding), so one
        // conditional wrap gives the same index as a remainder would.
        int i = (int) pos;
        const float frac = pos - (float) i;
        int i0 = i;
        while (i0 >= length)
            i0 -= length;
        int i1 = i0 + 1;
        if (i1 >= length)
            i1 = 0;
        const float a = buffer[(size_t) i0];
        const float b = buffer[(size_t) i1];
        return (b - a) * frac + a;
    }
};

#pragma once

#include <algorithm>
#include <vector>

// A circular float buffer with a write position and a linearly interpolated read.
// Reads and writes are inline: the reverb runs about forty of them per stereo frame.
struct DelayLine
{
    std::vector<float> buffer; // the line, then two guard samples
    int writeIndex = 0;

    // Becomes max(n, 4) zeros, write position 0; old content is always discarded.
    // Two guard samples past the end mirror the first two, so an interpolated read
    // needs no wrap of its own.
    void resize (int n)
    {
        size = n < 4 ? 4 : n;
        buffer.assign ((size_t) size + 2, 0.0f);
        writeIndex = 0;
        writePosition = 0.0f;
    }

    int length() const noexcept { return size; }

    // Silences the line in place: all zeros, guard samples included, with the same
    // length and write position. Allocates nothing, so the audio thread may call it.
    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    // Moves the write position; for code that runs several lines' writes side by side
    // and hands the positions back afterwards.
    void setWriteIndex (int i) noexcept
    {
        writeIndex = i;
        writePosition = (float) i;
    }
    float writePositionAsFloat() const noexcept { return writePosition; }

    void write (float x) noexcept
    {
        float* data = buffer.data();
        data[writeIndex] = x;
        if (writeIndex < 2)
            data[size + writeIndex] = x;
        writePosition += 1.0f;
        if (++writeIndex >= size)
        {
            writeIndex = 0;
            writePosition = 0.0f;
        }
    }

    // The sample `delay` positions behind the write position, interpolated linearly.
    // A delay of 1 read after a write returns the sample just written; a delay of 0
    // reads the oldest sample, the one the next write replaces.
    float read (float delay) const noexcept
    {
        float pos = writePosition - delay;
        while (pos < 0.0f)
            pos += (float) size;
        return interpolate (pos);
    }

    // The value at a position in [0, length]. A wrapped position can round up to the
    // length itself; the guard samples make that read the start of the line, as a
    // remainder would.
    float interpolate (float pos) const noexcept
    {
        const int i = (int) pos;
        return interpolateAt (i, pos - (float) i);
    }

    // The same read, split into the whole and fractional parts of the position.
    float interpolateAt (int i, float frac) const noexcept
    {
        const float* data = buffer.data();
        const float a = data[i];
        return (data[i + 1] - a) * frac + a;
    }

private:
    // The length and the write index as a float, kept beside the buffer so the audio
    // loop needs no size arithmetic or conversions.
    int size = 0;
    float writePosition = 0.0f;
};

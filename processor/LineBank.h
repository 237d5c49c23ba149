#pragma once

#include <array>
#include <cstdint>

#include "processor/DelayLine.h"
#include "processor/FloatLanes.h"

// Eight delay lines run side by side through one block, four to a set of lanes: their
// write indices and lengths live in registers, and only the samples themselves touch
// the lines. Each read and write gives exactly the numbers DelayLine's own read and
// write would. A line's write position is its write index as a float, since it counts
// up from 0 in steps of 1. finish() hands the write positions back to the lines.
class LineBank
{
public:
    explicit LineBank (const std::array<DelayLine*, 8>& linesToRun) noexcept
        : lines (linesToRun)
    {
        std::int32_t index[8];
        std::int32_t size[8];
        for (size_t j = 0; j < 8; ++j)
        {
            index[j] = lines[j]->writeIndex;
            size[j] = lines[j]->length();
            data[j] = lines[j]->buffer.data();
        }

        for (size_t h = 0; h < 2; ++h)
        {
            writeIndex[h] = IntLanes::load (index + 4 * h);
            length[h] = IntLanes::load (size + 4 * h);
            lengthAsFloat[h] = toFloat (length[h]);
        }
    }

    // The samples `delay` positions behind each line's write position, interpolated
    // linearly. Each delay lies in [0, length], so one wrap brings a position into range.
    void read (const FloatLanes (&delay)[2], FloatLanes (&result)[2]) const noexcept
    {
        const auto zero = FloatLanes::broadcast (0.0f);
        for (size_t h = 0; h < 2; ++h)
        {
            FloatLanes pos = toFloat (writeIndex[h]) - delay[h];
            pos = select (pos < zero, pos + lengthAsFloat[h], pos);
            const IntLanes whole = truncateToInt (pos);
            const FloatLanes fraction = pos - toFloat (whole);

            std::int32_t index[4];
            whole.store (index);
            const float* d0 = data[4 * h] + index[0];
            const float* d1 = data[4 * h + 1] + index[1];
            const float* d2 = data[4 * h + 2] + index[2];
            const float* d3 = data[4 * h + 3] + index[3];
            const auto a = FloatLanes::of (d0[0], d1[0], d2[0], d3[0]);
            const auto b = FloatLanes::of (d0[1], d1[1], d2[1], d3[1]);
            result[h] = (b - a) * fraction + a;
        }
    }

    // One sample into each line. An index below 2 writes its guard sample too, which
    // is rare enough to be worth a branch.
    void write (const FloatLanes (&values)[2]) noexcept
    {
        const auto zero = IntLanes::broadcast (0);
        const auto one = IntLanes::broadcast (1);
        const auto two = IntLanes::broadcast (2);
        float value[8];
        std::int32_t index[8];
        const LaneMask needsGuard = (writeIndex[0] < two) | (writeIndex[1] < two);
        for (size_t h = 0; h < 2; ++h)
        {
            values[h].store (value + 4 * h);
            writeIndex[h].store (index + 4 * h);
            const IntLanes next = writeIndex[h] + one;
            writeIndex[h] = select (next < length[h], next, zero);
        }

        for (size_t j = 0; j < 8; ++j)
            data[j][index[j]] = value[j];

        if (anyLane (needsGuard))
            for (size_t j = 0; j < 8; ++j)
                if (index[j] < 2)
                    data[j][lines[j]->length() + index[j]] = value[j];
    }

    void finish() noexcept
    {
        std::int32_t index[8];
        for (size_t h = 0; h < 2; ++h)
            writeIndex[h].store (index + 4 * h);
        for (size_t j = 0; j < 8; ++j)
            lines[j]->setWriteIndex (index[j]);
    }

private:
    std::array<DelayLine*, 8> lines;
    float* data[8];
    IntLanes writeIndex[2];
    IntLanes length[2];
    FloatLanes lengthAsFloat[2];
};

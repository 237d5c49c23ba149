#pragma once

#include <array>

#include <emmintrin.h>

#include "processor/DelayLine.h"

// Eight delay lines run side by side through one block, four to an SSE2 vector: their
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
        alignas (16) int index[8];
        alignas (16) int size[8];
        for (size_t j = 0; j < 8; ++j)
        {
            index[j] = lines[j]->writeIndex;
            size[j] = lines[j]->length();
            data[j] = lines[j]->buffer.data();
        }

        for (size_t h = 0; h < 2; ++h)
        {
            writeIndex[h] = _mm_load_si128 (reinterpret_cast<const __m128i*> (index + 4 * h));
            length[h] = _mm_load_si128 (reinterpret_cast<const __m128i*> (size + 4 * h));
            lengthAsFloat[h] = _mm_cvtepi32_ps (length[h]);
        }
    }

    // The samples `delay` positions behind each line's write position, interpolated
    // linearly. Each delay lies in [0, length], so one wrap brings a position into range.
    void read (const __m128 (&delay)[2], __m128 (&result)[2]) const noexcept
    {
        for (size_t h = 0; h < 2; ++h)
        {
            __m128 pos = _mm_sub_ps (_mm_cvtepi32_ps (writeIndex[h]), delay[h]);
            const __m128 negative = _mm_cmplt_ps (pos, _mm_setzero_ps());
            pos = _mm_or_ps (_mm_and_ps (negative, _mm_add_ps (pos, lengthAsFloat[h])), _mm_andnot_ps (negative, pos));
            const __m128i whole = _mm_cvttps_epi32 (pos);
            const __m128 fraction = _mm_sub_ps (pos, _mm_cvtepi32_ps (whole));

            alignas (16) int index[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (index), whole);
            const float* d0 = data[4 * h] + index[0];
            const float* d1 = data[4 * h + 1] + index[1];
            const float* d2 = data[4 * h + 2] + index[2];
            const float* d3 = data[4 * h + 3] + index[3];
            const __m128 a = _mm_setr_ps (d0[0], d1[0], d2[0], d3[0]);
            const __m128 b = _mm_setr_ps (d0[1], d1[1], d2[1], d3[1]);
            result[h] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (b, a), fraction), a);
        }
    }

    // One sample into each line. An index below 2 writes its guard sample too, which
    // is rare enough to be worth a branch.
    void write (const __m128 (&values)[2]) noexcept
    {
        const __m128i one = _mm_set1_epi32 (1);
        const __m128i two = _mm_set1_epi32 (2);
        alignas (16) float value[8];
        alignas (16) int index[8];
        int needsGuard = 0;
        for (size_t h = 0; h < 2; ++h)
        {
            const __m128i i = writeIndex[h];
            _mm_store_ps (value + 4 * h, values[h]);
            _mm_store_si128 (reinterpret_cast<__m128i*> (index + 4 * h), i);
            needsGuard |= _mm_movemask_epi8 (_mm_cmplt_epi32 (i, two));
            const __m128i next = _mm_add_epi32 (i, one);
            writeIndex[h] = _mm_and_si128 (next, _mm_cmplt_epi32 (next, length[h]));
        }

        for (size_t j = 0; j < 8; ++j)
            data[j][index[j]] = value[j];

        if (needsGuard != 0)
            for (size_t j = 0; j < 8; ++j)
                if (index[j] < 2)
                    data[j][lines[j]->length() + index[j]] = value[j];
    }

    void finish() noexcept
    {
        alignas (16) int index[8];
        for (size_t h = 0; h < 2; ++h)
            _mm_store_si128 (reinterpret_cast<__m128i*> (index + 4 * h), writeIndex[h]);
        for (size_t j = 0; j < 8; ++j)
            lines[j]->setWriteIndex (index[j]);
    }

private:
    std::array<DelayLine*, 8> lines;
    float* data[8];
    __m128i writeIndex[2];
    __m128i length[2];
    __m128 lengthAsFloat[2];
};

// The side-by-side line bank against DelayLine's own read and write: same numbers,
// bit for bit, through many wraps of short lines, and the same write positions after.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>

#include "processor/LineBank.h"

TEST (LineBank, ReadsAndWritesExactlyAsEachDelayLine)
{
    // Short lines of different lengths wrap often, so guard writes and reads across
    // the end happen many times; delays cover 0, whole numbers and the full length.
    const int lengths[8] = { 4, 5, 6, 7, 9, 11, 13, 64 };
    std::array<DelayLine, 8> bankLines, plainLines;
    for (size_t j = 0; j < 8; ++j)
    {
        bankLines[j].resize (lengths[j]);
        plainLines[j].resize (lengths[j]);
    }

    juce::Random random (3);
    for (int block = 0; block < 6; ++block)
    {
        LineBank bank ({ &bankLines[0], &bankLines[1], &bankLines[2], &bankLines[3],
                         &bankLines[4], &bankLines[5], &bankLines[6], &bankLines[7] });

        for (int i = 0; i < 50; ++i)
        {
            float delay[8], value[8];
            for (size_t j = 0; j < 8; ++j)
            {
                const int pick = random.nextInt (4);
                const auto length = (float) lengths[j];
                delay[j] = pick == 0 ? 0.0f : pick == 1 ? length : pick == 2 ? (float) random.nextInt (lengths[j]) : random.nextFloat() * length;
                value[j] = random.nextFloat() * 2.0f - 1.0f;
            }

            FloatLanes read[2];
            bank.read ({ FloatLanes::load (delay), FloatLanes::load (delay + 4) }, read);
            float got[8];
            read[0].store (got);
            read[1].store (got + 4);

            for (size_t j = 0; j < 8; ++j)
            {
                const float expected = plainLines[j].read (delay[j]);
                ASSERT_EQ (std::memcmp (&got[j], &expected, sizeof (float)), 0)
                    << "line " << j << ", block " << block << ", sample " << i << ", delay " << delay[j];
                plainLines[j].write (value[j]);
            }
            bank.write ({ FloatLanes::load (value), FloatLanes::load (value + 4) });
        }

        bank.finish();
        for (size_t j = 0; j < 8; ++j)
        {
            EXPECT_EQ (bankLines[j].writeIndex, plainLines[j].writeIndex) << "line " << j;
            EXPECT_EQ (bankLines[j].writePositionAsFloat(), plainLines[j].writePositionAsFloat()) << "line " << j;
            EXPECT_EQ (bankLines[j].buffer, plainLines[j].buffer) << "line " << j;
        }
    }
}

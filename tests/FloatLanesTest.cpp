// The four-lane operations against the scalar rules every implementation must follow
// bit for bit (those of SSE2), on the values where implementations differ: NaN and
// signed zeros in min, negative fractions in the truncation, rounding in the
// conversion to float. The plain-lane test build runs these too.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "processor/FloatLanes.h"

namespace
{
std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST (FloatLanes, FloatOperationsFollowTheScalarRules)
{
    // Pairs (a, b), four to a row of lanes.
    const float a[] = { 1.0f, 2.0f, nan, 1.0f, 0.0f, -0.0f, -inf, -3.5f };
    const float b[] = { 2.0f, 1.0f, 1.0f, nan, -0.0f, 0.0f, inf, -3.5f };

    for (int h = 0; h < 2; ++h)
    {
        const auto x = FloatLanes::load (a + 4 * h);
        const auto y = FloatLanes::load (b + 4 * h);
        float minimum[4], selected[4], sum[4], difference[4], product[4];
        min (x, y).store (minimum);
        select (y < x, y, x).store (selected);
        (x + y).store (sum);
        (x - y).store (difference);
        (x * y).store (product);

        for (int k = 0; k < 4; ++k)
        {
            const float p = a[4 * h + k], q = b[4 * h + k];
            SCOPED_TRACE (testing::Message() << "a " << p << ", b " << q);
            EXPECT_EQ (bits (minimum[k]), bits (p < q ? p : q));
            EXPECT_EQ (bits (selected[k]), bits (q < p ? q : p));
            EXPECT_EQ (bits (sum[k]), bits (p + q));
            EXPECT_EQ (bits (difference[k]), bits (p - q));
            EXPECT_EQ (bits (product[k]), bits (p * q));
        }
    }
}

TEST (FloatLanes, ConversionsAndIntOperations)
{
    struct Case
    {
        float value;
        std::int32_t truncated;
    };
    const Case cases[] = { { 2.7f, 2 }, { -2.7f, -2 }, { -0.5f, 0 }, { 8191.999f, 8191 } };

    std::int32_t whole[4];
    truncateToInt (FloatLanes::of (cases[0].value, cases[1].value, cases[2].value, cases[3].value)).store (whole);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (whole[k], cases[k].truncated) << cases[k].value;

    // Above 2^24 the conversion rounds to nearest, ties to even.
    const std::int32_t ints[] = { 16777217, 16777219, -7, 0 };
    float converted[4];
    toFloat (IntLanes::load (ints)).store (converted);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (bits (converted[k]), bits ((float) ints[k])) << ints[k];

    std::int32_t signBits[4];
    bitsOf (FloatLanes::of (-0.0f, 1.0f, inf, -inf)).store (signBits);
    EXPECT_EQ ((std::uint32_t) signBits[0], 0x80000000u);
    EXPECT_EQ ((std::uint32_t) signBits[2], 0x7f800000u);

    const auto i = IntLanes::load (ints);
    const auto zero = IntLanes::broadcast (0);
    std::int32_t picked[4], masked[4], sums[4];
    select (i < zero, i, zero + IntLanes::broadcast (5)).store (picked);
    (i & IntLanes::broadcast (0xff)).store (masked);
    (i + IntLanes::broadcast (1)).store (sums);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (picked[k], ints[k] < 0 ? ints[k] : 5) << ints[k];
        EXPECT_EQ (masked[k], ints[k] & 0xff) << ints[k];
        EXPECT_EQ (sums[k], ints[k] + 1) << ints[k];
    }

    EXPECT_TRUE (anyLane (i < zero));
    EXPECT_FALSE (anyLane (i == IntLanes::broadcast (1)));
    EXPECT_TRUE (anyLane (LaneMask::none() | (i == zero)));
    EXPECT_FALSE (anyLane (LaneMask::none()));
}

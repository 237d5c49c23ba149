// The four-lane operations against the rules every implementation must follow bit for
// bit (processor/FloatLanes.h), on the values where implementations differ: NaN, signed
// zeros and denormals in min and select, with and without denormals flushed, negative
// fractions in the truncation, rounding in the conversion to float. The plain-lane test
// build runs these too.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "processor/FloatLanes.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

float fromBits (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof (x));
    return x;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Denormals flushed as juce::ScopedNoDenormals flushes them for the engine: FTZ and DAZ
// on x86, FZ on 64-bit ARM.
class FlushDenormals
{
public:
#if defined (__SSE2__) || defined (_M_X64)
    static constexpr bool available = true;
    FlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr (saved); }

private:
    unsigned saved;
#elif defined (__aarch64__)
    static constexpr bool available = true;
    FlushDenormals()
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        asm volatile ("msr fpcr, %0" : : "r"(saved | (std::uint64_t { 1 } << 24)) : "memory");
    }
    ~FlushDenormals() { asm volatile ("msr fpcr, %0" : : "r"(saved) : "memory"); }

private:
    std::uint64_t saved;
#else
    static constexpr bool available = false;
#endif
};

// Through memory the compiler must read at run time, so that it cannot work the
// results out while compiling, in the default mode.
FloatLanes loadAtRunTime (const float* source)
{
    volatile float copy[4] = { source[0], source[1], source[2], source[3] };
    return FloatLanes::of (copy[0], copy[1], copy[2], copy[3]);
}
} // namespace

TEST (FloatLanes, FloatOperationsFollowTheScalarRules)
{
    // Pairs (a, b), four to a row of lanes; the last row has denormals, and a product
    // just below the smallest normal float that rounds up to it.
    const float denormal = fromBits (0x00400000);
    const float a[] = { 1.0f, 2.0f, nan, 1.0f, 0.0f, -0.0f, -inf, -3.5f, denormal, 1.0f, -denormal, fromBits (0x00800001) };
    const float b[] = { 2.0f, 1.0f, 1.0f, nan, -0.0f, 0.0f, inf, -3.5f, 1.0f, denormal, 0.0f, fromBits (0x3f7ffffe) };

    for (int h = 0; h < 3; ++h)
    {
        const auto x = loadAtRunTime (a + 4 * h);
        const auto y = loadAtRunTime (b + 4 * h);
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

TEST (FloatLanes, DenormalsWhenFlushed)
{
    if (! FlushDenormals::available)
        GTEST_SKIP() << "no way to flush denormals on this CPU";

    const std::uint32_t denormal = 0x00400000, negativeDenormal = 0x80400000, zero = 0, negativeZero = 0x80000000,
                        one = 0x3f800000;
#if defined (__aarch64__)
    const std::uint32_t productRoundingUpToSmallestNormal = zero; // flushed before rounding
#else
    const std::uint32_t productRoundingUpToSmallestNormal = 0x00800000; // flushed after rounding
#endif

    // The comparison reads a denormal as a zero of its sign; min and select return the
    // chosen operand as it is; the arithmetic reads and writes denormals as zeros.
    struct Case
    {
        std::uint32_t a, b, min, selected, sum, product; // selected: select (b < a, b, a)
    };
    const Case cases[] = {
        { denormal, one, denormal, denormal, one, zero },
        { one, denormal, denormal, denormal, one, zero },
        { denormal, zero, zero, denormal, zero, zero },
        { negativeDenormal, zero, zero, negativeDenormal, zero, negativeZero },
        { zero, negativeDenormal, negativeDenormal, zero, zero, negativeZero },
        { negativeDenormal, denormal, denormal, negativeDenormal, zero, negativeZero },
        // 1.5 times the smallest normal float less the smallest normal float is denormal.
        { 0x00c00000, 0x80800000, 0x80800000, 0x80800000, zero, negativeZero },
        { 0x00800001, 0x3f7ffffe, 0x00800001, 0x00800001, 0x3f7ffffe, productRoundingUpToSmallestNormal },
    };

    for (int h = 0; h < 2; ++h)
    {
        float a[4], b[4];
        for (int k = 0; k < 4; ++k)
        {
            a[k] = fromBits (cases[4 * h + k].a);
            b[k] = fromBits (cases[4 * h + k].b);
        }

        float minimum[4], selected[4], sum[4], product[4];
        {
            const FlushDenormals flushed;
            const auto x = loadAtRunTime (a);
            const auto y = loadAtRunTime (b);
            min (x, y).store (minimum);
            select (y < x, y, x).store (selected);
            (x + y).store (sum);
            (x * y).store (product);
        }

        for (int k = 0; k < 4; ++k)
        {
            const auto& c = cases[4 * h + k];
            SCOPED_TRACE (testing::Message() << std::hex << "a 0x" << c.a << ", b 0x" << c.b);
            EXPECT_EQ (bits (minimum[k]), c.min);
            EXPECT_EQ (bits (selected[k]), c.selected);
            EXPECT_EQ (bits (sum[k]), c.sum);
            EXPECT_EQ (bits (product[k]), c.product);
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

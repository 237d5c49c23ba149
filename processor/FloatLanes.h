#pragma once

// Four floats or four 32-bit ints worked on side by side: SSE2 on x86, NEON on 64-bit
// ARM, and plain C++ everywhere else or when TORVA_PLAIN_LANES is set. This is the only
// header that includes CPU-specific headers.
//
// Every implementation gives the same bits, on any CPU, except where said below, so the
// engine's output does not depend on the implementation:
//  - +, - and * round to nearest (IEEE 754). A NaN result stays a NaN, but which NaN
//    (sign and payload) depends on the CPU (inf - inf is 0xffc00000 on x86, 0x7fc00000
//    on ARM) and, with two NaN operands, on the compiler's order of them.
//  - a < b is false when either is NaN; min (a, b) is `a < b ? a : b`, so the second
//    operand for a NaN and for equal zeros; select picks whole lanes. Both return the
//    chosen operand's bits unchanged.
//  - With denormals flushed, as the engine runs (juce::ScopedNoDenormals: FTZ and DAZ on
//    x86, FZ on ARM), +, -, * and the comparisons read a denormal operand as a zero of
//    its sign, and +, - and * give a zero for a denormal result. min and select still
//    return the chosen operand unchanged, denormal or not. One difference remains
//    across CPUs: a product whose exact value lies just below the smallest normal float
//    and rounds up to it is that float on x86 (which flushes after rounding) and a zero
//    on ARM (which flushes before). A sum or difference that small is exact, so it never
//    lands there.
//
// truncateToInt rounds toward zero and is only used on values that fit an int;
// toFloat rounds to nearest, as every implementation does in the default mode.

#include <cstdint>
#include <cstring>

#ifndef TORVA_PLAIN_LANES
 #define TORVA_PLAIN_LANES 0
#endif

#if ! TORVA_PLAIN_LANES && (defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2))
 #define TORVA_LANES_SSE2 1
 #include <emmintrin.h>
#elif ! TORVA_PLAIN_LANES && (defined (__aarch64__) || defined (_M_ARM64))
 #define TORVA_LANES_NEON 1
 #include <arm_neon.h>
#else
 #define TORVA_LANES_PLAIN 1
#endif

namespace lanes
{
#if TORVA_LANES_SSE2
inline constexpr const char* implementation = "SSE2";
#elif TORVA_LANES_NEON
inline constexpr const char* implementation = "NEON";
#else
inline constexpr const char* implementation = "plain C++";
#endif
} // namespace lanes

//==============================================================================
#if TORVA_LANES_SSE2

// All ones or all zeros per lane, as a comparison leaves it.
struct LaneMask
{
    static LaneMask none() noexcept { return { _mm_setzero_ps() }; }

    __m128 v;
};

struct FloatLanes
{
    static FloatLanes load (const float* source) noexcept { return { _mm_loadu_ps (source) }; }
    static FloatLanes broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static FloatLanes of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, v); }

    __m128 v;
};

struct IntLanes
{
    static IntLanes load (const std::int32_t* source) noexcept { return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source)) }; }
    static IntLanes broadcast (std::int32_t x) noexcept { return { _mm_set1_epi32 (x) }; }
    void store (std::int32_t* destination) const noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination), v); }

    __m128i v;
};

inline FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline LaneMask operator< (FloatLanes a, FloatLanes b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline FloatLanes select (LaneMask m, FloatLanes x, FloatLanes y) noexcept
{
    return { _mm_or_ps (_mm_and_ps (m.v, x.v), _mm_andnot_ps (m.v, y.v)) };
}
// Not _mm_min_ps: with denormals flushed it returns a denormal operand as zero, where
// NEON's compare and select return it unchanged.
inline FloatLanes min (FloatLanes a, FloatLanes b) noexcept { return select (a < b, a, b); }
inline IntLanes truncateToInt (FloatLanes x) noexcept { return { _mm_cvttps_epi32 (x.v) }; }
inline FloatLanes toFloat (IntLanes x) noexcept { return { _mm_cvtepi32_ps (x.v) }; }
inline IntLanes bitsOf (FloatLanes x) noexcept { return { _mm_castps_si128 (x.v) }; }

inline IntLanes operator+ (IntLanes a, IntLanes b) noexcept { return { _mm_add_epi32 (a.v, b.v) }; }
inline IntLanes operator& (IntLanes a, IntLanes b) noexcept { return { _mm_and_si128 (a.v, b.v) }; }
inline LaneMask operator< (IntLanes a, IntLanes b) noexcept { return { _mm_castsi128_ps (_mm_cmplt_epi32 (a.v, b.v)) }; }
inline LaneMask operator== (IntLanes a, IntLanes b) noexcept { return { _mm_castsi128_ps (_mm_cmpeq_epi32 (a.v, b.v)) }; }
inline IntLanes select (LaneMask m, IntLanes x, IntLanes y) noexcept
{
    const __m128i mask = _mm_castps_si128 (m.v);
    return { _mm_or_si128 (_mm_and_si128 (mask, x.v), _mm_andnot_si128 (mask, y.v)) };
}

inline LaneMask operator| (LaneMask a, LaneMask b) noexcept { return { _mm_or_ps (a.v, b.v) }; }
inline bool anyLane (LaneMask m) noexcept { return _mm_movemask_ps (m.v) != 0; }

//==============================================================================
#elif TORVA_LANES_NEON

struct LaneMask
{
    static LaneMask none() noexcept { return { vdupq_n_u32 (0) }; }

    uint32x4_t v;
};

struct FloatLanes
{
    static FloatLanes load (const float* source) noexcept { return { vld1q_f32 (source) }; }
    static FloatLanes broadcast (float x) noexcept { return { vdupq_n_f32 (x) }; }
    static FloatLanes of (float a, float b, float c, float d) noexcept
    {
        const float values[4] = { a, b, c, d };
        return load (values);
    }
    void store (float* destination) const noexcept { vst1q_f32 (destination, v); }

    float32x4_t v;
};

struct IntLanes
{
    static IntLanes load (const std::int32_t* source) noexcept { return { vld1q_s32 (source) }; }
    static IntLanes broadcast (std::int32_t x) noexcept { return { vdupq_n_s32 (x) }; }
    void store (std::int32_t* destination) const noexcept { vst1q_s32 (destination, v); }

    int32x4_t v;
};

inline FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return { vaddq_f32 (a.v, b.v) }; }
inline FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return { vsubq_f32 (a.v, b.v) }; }
inline FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return { vmulq_f32 (a.v, b.v) }; }
inline LaneMask operator< (FloatLanes a, FloatLanes b) noexcept { return { vcltq_f32 (a.v, b.v) }; }
inline FloatLanes select (LaneMask m, FloatLanes x, FloatLanes y) noexcept { return { vbslq_f32 (m.v, x.v, y.v) }; }
// vminq_f32 returns NaN for a NaN operand and orders signed zeros; SSE's min does not.
inline FloatLanes min (FloatLanes a, FloatLanes b) noexcept { return select (a < b, a, b); }
inline IntLanes truncateToInt (FloatLanes x) noexcept { return { vcvtq_s32_f32 (x.v) }; }
inline FloatLanes toFloat (IntLanes x) noexcept { return { vcvtq_f32_s32 (x.v) }; }
inline IntLanes bitsOf (FloatLanes x) noexcept { return { vreinterpretq_s32_f32 (x.v) }; }

inline IntLanes operator+ (IntLanes a, IntLanes b) noexcept { return { vaddq_s32 (a.v, b.v) }; }
inline IntLanes operator& (IntLanes a, IntLanes b) noexcept { return { vandq_s32 (a.v, b.v) }; }
inline LaneMask operator< (IntLanes a, IntLanes b) noexcept { return { vcltq_s32 (a.v, b.v) }; }
inline LaneMask operator== (IntLanes a, IntLanes b) noexcept { return { vceqq_s32 (a.v, b.v) }; }
inline IntLanes select (LaneMask m, IntLanes x, IntLanes y) noexcept { return { vbslq_s32 (m.v, x.v, y.v) }; }

inline LaneMask operator| (LaneMask a, LaneMask b) noexcept { return { vorrq_u32 (a.v, b.v) }; }
inline bool anyLane (LaneMask m) noexcept { return vmaxvq_u32 (m.v) != 0; }

//==============================================================================
#else

struct LaneMask
{
    static LaneMask none() noexcept { return { { false, false, false, false } }; }

    bool v[4];
};

struct FloatLanes
{
    static FloatLanes load (const float* source) noexcept { return of (source[0], source[1], source[2], source[3]); }
    static FloatLanes broadcast (float x) noexcept { return of (x, x, x, x); }
    static FloatLanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    void store (float* destination) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            destination[k] = v[k];
    }

    float v[4];
};

struct IntLanes
{
    static IntLanes load (const std::int32_t* source) noexcept { return { { source[0], source[1], source[2], source[3] } }; }
    static IntLanes broadcast (std::int32_t x) noexcept { return { { x, x, x, x } }; }
    void store (std::int32_t* destination) const noexcept
    {
        for (int k = 0; k < 4; ++k)
            destination[k] = v[k];
    }

    std::int32_t v[4];
};

namespace lanes
{
template <typename Lanes, typename Op>
Lanes map (Lanes a, Lanes b, Op op) noexcept
{
    Lanes r;
    for (int k = 0; k < 4; ++k)
        r.v[k] = op (a.v[k], b.v[k]);
    return r;
}

template <typename Lanes, typename Op>
LaneMask compare (Lanes a, Lanes b, Op op) noexcept
{
    LaneMask r;
    for (int k = 0; k < 4; ++k)
        r.v[k] = op (a.v[k], b.v[k]);
    return r;
}

// Picks the bit patterns, not the values: the compiler turns `a < b ? a : b` on floats
// into the CPU's min instruction, which on x86 returns a denormal as zero when
// denormals are flushed.
template <typename Lanes>
Lanes select (LaneMask m, Lanes x, Lanes y) noexcept
{
    std::uint32_t xBits[4], yBits[4], rBits[4];
    std::memcpy (xBits, x.v, sizeof (xBits));
    std::memcpy (yBits, y.v, sizeof (yBits));
    for (int k = 0; k < 4; ++k)
    {
        const std::uint32_t mask = m.v[k] ? ~0u : 0u;
        rBits[k] = (xBits[k] & mask) | (yBits[k] & ~mask);
    }
    Lanes r;
    std::memcpy (r.v, rBits, sizeof (rBits));
    return r;
}
} // namespace lanes

inline FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return lanes::map (a, b, [] (float x, float y) { return x + y; }); }
inline FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return lanes::map (a, b, [] (float x, float y) { return x - y; }); }
inline FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return lanes::map (a, b, [] (float x, float y) { return x * y; }); }
inline LaneMask operator< (FloatLanes a, FloatLanes b) noexcept { return lanes::compare (a, b, [] (float x, float y) { return x < y; }); }
inline FloatLanes select (LaneMask m, FloatLanes x, FloatLanes y) noexcept { return lanes::select (m, x, y); }
inline FloatLanes min (FloatLanes a, FloatLanes b) noexcept { return select (a < b, a, b); }

inline IntLanes truncateToInt (FloatLanes x) noexcept
{
    return { { (std::int32_t) x.v[0], (std::int32_t) x.v[1], (std::int32_t) x.v[2], (std::int32_t) x.v[3] } };
}

inline FloatLanes toFloat (IntLanes x) noexcept { return FloatLanes::of ((float) x.v[0], (float) x.v[1], (float) x.v[2], (float) x.v[3]); }

inline IntLanes bitsOf (FloatLanes x) noexcept
{
    IntLanes r;
    std::memcpy (r.v, x.v, sizeof (r.v));
    return r;
}

inline IntLanes operator+ (IntLanes a, IntLanes b) noexcept { return lanes::map (a, b, [] (std::int32_t x, std::int32_t y) { return x + y; }); }
inline IntLanes operator& (IntLanes a, IntLanes b) noexcept { return lanes::map (a, b, [] (std::int32_t x, std::int32_t y) { return x & y; }); }
inline LaneMask operator< (IntLanes a, IntLanes b) noexcept { return lanes::compare (a, b, [] (std::int32_t x, std::int32_t y) { return x < y; }); }
inline LaneMask operator== (IntLanes a, IntLanes b) noexcept { return lanes::compare (a, b, [] (std::int32_t x, std::int32_t y) { return x == y; }); }
inline IntLanes select (LaneMask m, IntLanes x, IntLanes y) noexcept { return lanes::select (m, x, y); }

inline LaneMask operator| (LaneMask a, LaneMask b) noexcept
{
    return { { a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3] } };
}
inline bool anyLane (LaneMask m) noexcept { return m.v[0] || m.v[1] || m.v[2] || m.v[3]; }

#endif

#pragma once

#include <array>

// One row of the reverb-type table: how a type shapes the shared network.
struct ReverbTypeInfo
{
    float sizeScale;
    float diffusion;
    float damping;
    float earlyLevel;
    float earlyTimeScale;
    float modDepth;
    bool gated;
};

inline constexpr int numReverbTypes = 6;

// The row of a type index; indices below 0 give row 0 and above 5 give row 5.
const ReverbTypeInfo& getTypeInfo (int index) noexcept;

inline constexpr std::array<float, 10> earlyTapTimesMs { 4.3f, 7.9f, 11.7f, 16.1f, 19.3f, 23.9f, 29.1f, 35.3f, 41.9f, 47.3f };
inline constexpr std::array<float, 10> earlyTapGains { 0.9f, 0.75f, 0.7f, 0.6f, 0.52f, 0.45f, 0.38f, 0.3f, 0.24f, 0.18f };
inline constexpr std::array<float, 4> allpassTimesMs { 4.77f, 3.59f, 12.73f, 9.31f };
inline constexpr std::array<float, 8> fdnTimesMs { 29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.1f, 73.3f };

#pragma once

#include "processor/DelayLine.h"

// One Schroeder allpass stage: its line, its delay in whole samples and its gain.
struct Allpass
{
    DelayLine line;
    float delay = 100.0f;
    float gain = 0.6f;

    float process (float x) noexcept
    {
        const float y = line.read (delay);
        const float v = y * gain + x;
        line.write (v);
        return y - v * gain;
    }
};

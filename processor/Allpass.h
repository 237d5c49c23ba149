#pragma once

#include "processor/DelayLine.h"

// One Schroeder allpass stage: its line, its delay in whole samples and its gain.
// The engine runs the stages of both channels side by side (see LineBank), reading
// each line at its delay, writing y * gain + x and passing on y - v * gain.
struct Allpass
{
    DelayLine line;
    float delay = 100.0f;
    float gain = 0.6f;
};

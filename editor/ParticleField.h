#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One ember: position in editor pixels, velocity in pixels per second (vy < 0 rises),
// seconds of life left and at birth, and a size scale.
struct Particle
{
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float life = 0.0f;
    float maxLife = 0.0f;
    float size = 0.0f;
};

// The rising embers of the visualiser. Its generator is the only random source of
// the animation and always starts from the same seed, so a given sequence of
// levels replays the same embers.
struct ParticleField
{
    static constexpr int maxAlive = 180;
    static constexpr int reservedCapacity = 200;

    // Appends one ember born somewhere in area, unless maxAlive are alive (then no
    // random number is drawn).
    void spawn (juce::Rectangle<float> area, float riseSpeed, float sizeScale);

    // Moves every ember by dt seconds (one random draw each) and then removes those
    // whose life is over or that rose above topY, keeping the order of the rest.
    void move (float dt, float topY);

    // Draws every ember in birth order.
    void draw (juce::Graphics& g) const;

    std::vector<Particle> particles;
    juce::Random random { 4321 };
};

/*
 * Spawns, ages and draws the visualiser's embers, all kept in one vector. Every random value comes
 * from the field's own generator, so the same sequence of spawn and move calls always yields the
 * same embers. draw only reads the vector.
 */
#include "editor/ParticleField.h"

#include <algorithm>

#include "uikit/Theme.h"

void ParticleField::spawn (juce::Rectangle<float> area, float riseSpeed, float sizeScale)
{
    if ((int) particles.size() >= maxAlive)
        return;

    // All six numbers are drawn before any is used, in a fixed order, so each spawn takes exactly
    // six values from the sequence.
    const float r1 = random.nextFloat();
    const float r2 = random.nextFloat();
    const float r3 = random.nextFloat();
    const float r4 = random.nextFloat();
    const float r5 = random.nextFloat();
    const float r6 = random.nextFloat();

    Particle p;
    p.x = area.getX() + r1 * area.getWidth();
    p.y = area.getY() + r2 * area.getHeight();
    // The sideways drift lies within ±7 px/s. With r4 = 0.5 and riseSpeed 30, vy = -27 px/s; life
    // ranges from 1.5 to 4.5 s.
    p.vx = (r3 - 0.5f) * 14.0f;
    p.vy = -(r4 + 0.4f) * riseSpeed;
    p.life = 1.5f + 3.0f * r5;
    p.maxLife = p.life;
    p.size = (0.6f + 0.9f * r6) * sizeScale;
    particles.push_back (p);
}

void ParticleField::move (float dt, float topY)
{
    for (auto& p : particles)
    {
        p.life -= dt;
        // One number is drawn for every ember, before it moves, so each call uses as many draws as
        // there are embers alive.
        const float r = random.nextFloat();
        p.y += p.vy * dt;
        p.vx += (r - 0.5f) * 40.0f * dt;
        p.x += p.vx * dt;
    }

    particles.erase (std::remove_if (particles.begin(), particles.end(),
                                     [topY] (const Particle& p) { return p.life <= 0.0f || p.y < topY; }),
                     particles.end());
}

void ParticleField::draw (juce::Graphics& g) const
{
    const auto coreColour = juce::Colour (0xffffe0c0);

    for (const auto& p : particles)
    {
        // Invisible at birth, fading in over the first 15 % of its life, then out
        // with the life left.
        float c = p.life / p.maxLife;
        float fade = 1.0f;
        if (c < 0.0f)
        {
            c = 0.0f;
        }
        else
        {
            c = std::min (c, 1.0f);
            // For example, c = 0.9 gives fade 0.667 and k = 0.6; from c = 0.85 down, k simply
            // equals c.
            if (c > 0.85f)
                fade = (1.0f - c) / 0.15f;
        }
        const float k = c * fade;

        const float glowRadius = 4.0f * p.size;
        // Younger embers sit higher on the ramp (1.0 at birth, 0.55 at death). The glow disc's
        // diameter of 8 x size matches the gradient's radius of 4 x size.
        g.setGradientFill (juce::ColourGradient (rampColour (0.55f + 0.45f * c).withAlpha (0.5f * k), p.x, p.y,
                                                 juce::Colours::transparentBlack, p.x + glowRadius, p.y, true));
        g.fillEllipse (p.x - glowRadius, p.y - glowRadius, 8.0f * p.size, 8.0f * p.size);

        const float core = 1.6f * p.size;
        g.setColour (coreColour.withAlpha (k));
        g.fillEllipse (p.x - core * 0.5f, p.y - core * 0.5f, core, core);
    }
}

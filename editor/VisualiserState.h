#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

#include "editor/ParticleField.h"
#include "editor/SpectrumAnalyser.h"

class VerbProcessor;

// The editor's central band, in editor coordinates.
inline const juce::Rectangle<float> visualiserArea { 0.0f, 122.0f, 960.0f, 250.0f };

// The editor's animation state: spectrum history, embers, smoothed meters, the glow
// level and the animation clock. The editor holds one, advances it once per timer
// tick and draws the visualiser band from it in its paint:
//   construction: the member starts empty (no analyser, glow, clock and meters 0,
//   embers seeded); createAnalyser (processor) makes the analyser, and
//   particleField.particles.reserve (ParticleField::reservedCapacity) keeps the
//   ember vector from growing during ticks;
//   timer tick:   advanceAnimation (processor, VisualiserState::tickSeconds);
//   paint:        drawVisualiser (g), and glow, animationTime, inputMeter and
//                 outputMeter for the background, frames and meters.
struct VisualiserState
{
    // One timer tick of animation time: 1/30 s.
    static constexpr float tickSeconds = 0.033333335f;

    // Makes the analyser that reads the processor's analysis ring.
    void createAnalyser (VerbProcessor& processor);

    // One animation step of dt seconds: clock, spectrum, glow, embers, meters.
    // Needs the analyser.
    void advanceAnimation (VerbProcessor& processor, float dt);

    // Instant attack, release by 12 % of the distance per step.
    static void smoothMeter (float& meter, float peak) noexcept;

    // Draws the visualiser band (visualiserArea) with its backdrop, glow, spectrum
    // stack and embers. Needs the analyser.
    void drawVisualiser (juce::Graphics& g) const;

    // The decoded backdrop picture, made once on first use.
    static const juce::Image& getVisualiserImage();

    std::unique_ptr<SpectrumAnalyser> analyser;
    ParticleField particleField;
    float inputMeter[2] { 0.0f, 0.0f };
    float outputMeter[2] { 0.0f, 0.0f };
    float glow = 0.0f;
    double animationTime = 0.0;
};

/*
 * Wraps a reference to a VerbProcessor and hands tests read-only views of its engine state, plus
 * ramp-length checks that step copies of its smoothers, so the processor's own are never advanced.
 */
#pragma once

#include "processor/VerbProcessor.h"

// Read access to the engine state of a VerbProcessor, for tests only.
struct VerbProcessorProbe
{
    VerbProcessor& p;

    double sampleRate() const { return p.sampleRate; }
    const DelayLine& predelayLine (int c) const { return p.predelayLines[(size_t) c]; }
    const DelayLine& earlyLine (int c) const { return p.earlyLines[(size_t) c]; }
    const Allpass& diffuser (int c, int k) const { return p.diffusers[(size_t) c][(size_t) k]; }
    const DelayLine& fdnLine (int j) const { return p.fdnLines[(size_t) j]; }
    float lfoPhase (int j) const { return p.lfoPhase[(size_t) j]; }
    float dampState (int j) const { return p.dampState[(size_t) j]; }
    float lastLowCut() const { return p.lastLowCut; }
    float lastHighCut() const { return p.lastHighCut; }
    float gateEnvelope() const { return p.gateEnvelope; }
    float gateGain() const { return p.gateGain; }
    int gateHold() const { return p.gateHold; }
    const juce::dsp::IIR::Filter<float>& lowCutFilter (int c) const { return p.lowCutFilters[(size_t) c]; }
    const juce::dsp::IIR::Filter<float>& highCutFilter (int c) const { return p.highCutFilters[(size_t) c]; }
    // The current value during a ramp; predelayTarget gives where it is heading.
    float predelaySamples() const { return p.predelaySmoothed.getCurrentValue(); }
    float predelayTarget() const { return p.predelaySmoothed.getTargetValue(); }

    // Steps a copy of a smoother from its present value to a new target and counts them.
    template <typename Smoother>
    static int rampSteps (Smoother smoother)
    {
        // Adding 1000 makes the target differ from the present value, so the copy must ramp even
        // when it was at rest.
        smoother.setTargetValue (smoother.getTargetValue() + 1000.0f);
        int steps = 0;
        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }
        // The count is the ramp length in steps: a ramp of 2400 samples gives 2400, and a smoother
        // with no ramp gives 0.
        return steps;
    }

    int mixRampSteps() const { return rampSteps (p.mixSmoothed); }
    int predelayRampSteps() const { return rampSteps (p.predelaySmoothed); }
};

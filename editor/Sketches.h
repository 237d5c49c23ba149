#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

// The two small live drawings of the editor: SPACE (the energy decay of the reverb
// after its pre-delay, with the early-reflection bars) and TONE (the response of
// the wet signal's low-cut / high-cut pair). They take the parameters' raw values,
// keep no state and leave the context's last colour, fill and font in place.
// Callers load the values into locals first, in argument order, so that the reads
// happen in a fixed order.
namespace sketches
{
    // SPACE, from pre-delay (ms), decay (s), size (%) and early (%).
    void drawSpaceDisplay (juce::Graphics& g, juce::Rectangle<float> b,
                           float predelayMs, float decaySeconds, float sizePercent, float earlyPercent);

    // TONE, from low cut and high cut (Hz).
    void drawToneDisplay (juce::Graphics& g, juce::Rectangle<float> b, float lowCutHz, float highCutHz);

    // SPACE numbers ------------------------------------------------------------

    // Seconds shown across the sketch: 0.7 x decay plus the pre-delay, at least 0.4 s.
    float spaceTimeSpan (float predelaySeconds, float decaySeconds) noexcept;

    // The span as labelled in the corner, e.g. "1.6 s".
    juce::String spaceSpanLabel (float timeSpan);

    // Seconds at which the drawn tail starts.
    float spaceTailOnset (float predelaySeconds, float size) noexcept;

    // x of time t on the square-root time axis of span T.
    float spaceX (juce::Rectangle<float> b, float timeSpan, float t) noexcept;

    // y of level L dB: 0 dB four pixels below the top, -60 dB at the bottom.
    float spaceY (juce::Rectangle<float> b, float levelDb) noexcept;

    // Early-reflection bar j (0..9), standing on the bottom edge.
    juce::Rectangle<float> spaceBar (juce::Rectangle<float> b, float timeSpan, float predelaySeconds,
                                     float size, float early, int j) noexcept;

    // Position on the colour ramp of the bars.
    float spaceBarRampPosition (float early) noexcept;

    // Whether the pre-delay is long enough (above 2 ms) to be marked "PRE".
    bool spaceShowsPreDelay (float predelaySeconds) noexcept;

    // A curve of a sketch: the open line and the area under it down to the bottom edge.
    struct CurvePaths
    {
        juce::Path area;
        juce::Path line;
    };

    // The tail envelope, 61 points from the onset to the end of the span.
    CurvePaths makeSpaceEnvelope (juce::Rectangle<float> b, float timeSpan, float onset, float decaySeconds);

    // TONE numbers -------------------------------------------------------------

    // x of frequency f on the log axis 20 Hz .. 20 kHz.
    float toneX (juce::Rectangle<float> b, double frequency) noexcept;

    // y of level L dB: +6 dB at the top, -30 dB at the bottom.
    float toneY (juce::Rectangle<float> b, float levelDb) noexcept;

    // The high-pass / low-pass pair drawn, always designed for 48 kHz.
    struct ToneFilters
    {
        juce::dsp::IIR::Coefficients<float>::Ptr highPass;
        juce::dsp::IIR::Coefficients<float>::Ptr lowPass;
    };

    ToneFilters makeToneFilters (float lowCutHz, float highCutHz);

    // Level in dB of the pair at f; -100 when the magnitude is 0.
    float toneLevelDb (const ToneFilters& filters, double frequency);

    // The response curve, 91 points from 20 Hz to 20 kHz.
    CurvePaths makeToneResponse (juce::Rectangle<float> b, const ToneFilters& filters);
}

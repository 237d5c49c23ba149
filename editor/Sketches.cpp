/*
 * Turns the reverb and filter parameters into the geometry of the SPACE and TONE sketches and
 * paints them. Small pure functions map times, levels and frequencies to pixels. The make
 * functions build CurvePaths from those mappings. The two draw functions then paint grid, filled
 * area, doubled stroke and labels in that order, so later layers cover earlier ones.
 */
#include "editor/Sketches.h"

#include <algorithm>
#include <cmath>

#include "uikit/Theme.h"

namespace sketches
{
namespace
{
    // Where the ten early-reflection bars stand inside the early window.
    constexpr float earlyTaps[10] { 0.0f, 0.11f, 0.19f, 0.30f, 0.37f, 0.52f, 0.61f, 0.77f, 0.88f, 1.0f };

    // The response is drawn for this rate whatever rate the processor runs at.
    constexpr double sketchSampleRate = 48000.0;

    // White at alpha byte 13.
    constexpr juce::uint32 gridColour = 0x0dffffff;
}

float spaceTimeSpan (float predelaySeconds, float decaySeconds) noexcept
{
    // With 12 ms and 2.2 s the span is 2.2 x 0.7 + 0.012 = 1.552 s, labelled "1.6 s". A 0.3 s
    // decay with no pre-delay gives 0.21, which is raised to the 0.4 floor.
    return std::max (decaySeconds * 0.7f + predelaySeconds, 0.4f);
}

juce::String spaceSpanLabel (float timeSpan)
{
    return juce::String ((double) timeSpan, 1) + " s";
}

float spaceTailOnset (float predelaySeconds, float size) noexcept
{
    // A 12 ms pre-delay and size 0.6 give 0.012 + 0.01 + 0.03 = 0.052 s.
    return (predelaySeconds + 0.01f) + 0.05f * size;
}

float spaceX (juce::Rectangle<float> b, float timeSpan, float t) noexcept
{
    // The square root stretches the start of the span: t = 0.052 of 1.552 s lands 18 % across,
    // about 51 px in a 280 px sketch. Times past the span pin to the right edge, and negative
    // times pin to the left.
    return b.getX() + b.getWidth() * std::sqrt (juce::jlimit (0.0f, 1.0f, t / timeSpan));
}

float spaceY (juce::Rectangle<float> b, float levelDb) noexcept
{
    const float top = b.getY() + 4.0f;
    const float bottom = b.getY() + b.getHeight();
    // Levels above 0 dB pin to the top and levels below -60 dB to the bottom; -30 dB falls halfway
    // between them.
    return top - juce::jlimit (-60.0f, 0.0f, levelDb) * (bottom - top) / 60.0f;
}

float spaceBarRampPosition (float early) noexcept
{
    return early * 0.4f + 0.6f;
}

juce::Rectangle<float> spaceBar (juce::Rectangle<float> b, float timeSpan, float predelaySeconds,
                                 float size, float early, int j) noexcept
{
    // Size 0.6 and early 0.35 give a 0.054 s window and a base of -23.5 dB. Bar 9 then sits at
    // 0.070 s and -39.7 dB, and each bar stands 1.8 dB below the previous one.
    const float window = size * 0.07f + 0.012f;
    const float baseLevel = -4.0f - (1.0f - early) * 30.0f;
    const float t = window * earlyTaps[j] + 0.004f + predelaySeconds;
    const float y = spaceY (b, baseLevel - 1.8f * (float) j);
    // Each bar is 1.5 px wide, centred on its time, and reaches from its level down to the bottom
    // edge.
    return { spaceX (b, timeSpan, t) - 0.75f, y, 1.5f, b.getY() + b.getHeight() - y };
}

bool spaceShowsPreDelay (float predelaySeconds) noexcept
{
    return predelaySeconds > 0.002f;
}

CurvePaths makeSpaceEnvelope (juce::Rectangle<float> b, float timeSpan, float onset, float decaySeconds)
{
    // The tail starts at -8 dB after the pre-delay and falls 60 dB in the decay time.
    const float bottom = b.getY() + b.getHeight();
    CurvePaths paths;
    paths.area.startNewSubPath (spaceX (b, timeSpan, onset), bottom);
    for (int i = 0; i <= 60; ++i)
    {
        const float t = (float) i * (timeSpan - onset) / 60.0f + onset;
        // The tail falls 60 dB per decay time from -8 dB at the onset; with 2.2 s and a 1.552 s
        // span it ends near -48.9 dB. The area path starts on the bottom edge under the onset and,
        // after the last point at the right edge, drops back to the bottom.
        const float level = -8.0f - (t - onset) * 60.0f / decaySeconds;
        const juce::Point<float> point (spaceX (b, timeSpan, t), spaceY (b, level));
        if (i == 0)
            paths.line.startNewSubPath (point);
        else
            paths.line.lineTo (point);
        paths.area.lineTo (point);
    }
    paths.area.lineTo (b.getX() + b.getWidth(), bottom);
    paths.area.closeSubPath();
    return paths;
}

void drawSpaceDisplay (juce::Graphics& g, juce::Rectangle<float> b,
                       float predelayMs, float decaySeconds, float sizePercent, float earlyPercent)
{
    const float p = predelayMs / 1000.0f;
    const float decay = decaySeconds;
    const float s = sizePercent * 0.01f;
    const float e = earlyPercent * 0.01f;
    const float span = spaceTimeSpan (p, decay);
    const float bottom = b.getY() + b.getHeight();
    const float right = b.getX() + b.getWidth();

    g.setColour (juce::Colour (gridColour));
    for (const float level : { -20.0f, -40.0f })
        g.drawHorizontalLine (juce::roundToInt (spaceY (b, level)), b.getX(), right);

    const auto envelope = makeSpaceEnvelope (b, span, spaceTailOnset (p, s), decay);
    g.setGradientFill (juce::ColourGradient (theme::accentRed.withAlpha ((juce::uint8) 89), 0.0f, b.getY(),
                                             theme::accentRed.withAlpha ((juce::uint8) 5), 0.0f, bottom, false));
    g.fillPath (envelope.area);

    // The line is stroked twice: first a wide translucent red halo, then a thin line on top of it.
    g.setColour (theme::accentRed.withAlpha ((juce::uint8) 89));
    g.strokePath (envelope.line, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (theme::textColour);
    g.strokePath (envelope.line, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (int j = 0; j < 10; ++j)
    {
        // Every bar gets the same colour, because the ramp position depends only on early: 0.35
        // gives 0.74.
        g.setColour (rampColour (spaceBarRampPosition (e)));
        g.fillRect (spaceBar (b, span, p, s, e, j));
    }

    g.setColour (juce::Colours::white);
    // A 2 px white bar at time zero, spanning the 0 dB to -60 dB range.
    g.fillRect (b.getX(), b.getY() + 4.0f, 2.0f, b.getHeight() - 4.0f);

    g.setColour (theme::frameGrey.brighter (0.4f));
    g.setFont (makeFont (9.5f, false, 0.0f));
    g.drawText (spaceSpanLabel (span), juce::Rectangle<float> (right - 40.0f, b.getY(), 40.0f, 11.0f),
                juce::Justification::centredRight, true);
    if (spaceShowsPreDelay (p))
        g.drawText ("PRE", juce::Rectangle<float> (b.getX() + 4.0f, bottom - 12.0f, 40.0f, 11.0f),
                    juce::Justification::centredLeft, true);
}

float toneX (juce::Rectangle<float> b, double frequency) noexcept
{
    // 20 Hz maps to 0, 20 kHz to 1, and 632 Hz, the geometric middle, to 0.5. Nothing is clamped,
    // so frequencies outside that range land outside the rectangle.
    const auto position = (float) (std::log (frequency / 20.0) / std::log (1000.0));
    return b.getX() + b.getWidth() * position;
}

float toneY (juce::Rectangle<float> b, float levelDb) noexcept
{
    // The 36 dB range fills the height, which puts 0 dB one sixth of the way down.
    return b.getY() - (juce::jlimit (-30.0f, 6.0f, levelDb) - 6.0f) * b.getHeight() / 36.0f;
}

// The high cut is capped at 20 kHz, below the 24 kHz Nyquist limit of the 48 kHz design rate.
ToneFilters makeToneFilters (float lowCutHz, float highCutHz)
{
    // The Q is the single-precision 0.7071, not 1/sqrt(2).
    return { juce::dsp::IIR::Coefficients<float>::makeHighPass (sketchSampleRate, lowCutHz, 0.7071f),
             juce::dsp::IIR::Coefficients<float>::makeLowPass (sketchSampleRate, std::min (highCutHz, 20000.0f), 0.7071f) };
}

float toneLevelDb (const ToneFilters& filters, double frequency)
{
    // The pair's response is the product of the two magnitudes. A product of 0 becomes the -100 dB
    // floor, which toneY pins to the bottom.
    const auto magnitude = (float) (filters.lowPass->getMagnitudeForFrequency (frequency, sketchSampleRate)
                                    * filters.highPass->getMagnitudeForFrequency (frequency, sketchSampleRate));
    return juce::Decibels::gainToDecibels (magnitude, -100.0f);
}

CurvePaths makeToneResponse (juce::Rectangle<float> b, const ToneFilters& filters)
{
    const float bottom = b.getY() + b.getHeight();
    CurvePaths paths;
    for (int i = 0; i <= 90; ++i)
    {
        // Points are evenly spaced on the log axis: i = 45 gives 20 x sqrt(1000), about 632 Hz,
        // the middle of the sketch.
        const double frequency = std::pow (1000.0, (double) i / 90.0) * 20.0;
        const juce::Point<float> point (toneX (b, frequency), toneY (b, toneLevelDb (filters, frequency)));
        if (i == 0)
        {
            paths.line.startNewSubPath (point);
            // The area starts on the bottom edge under the first point, so its fill closes down to
            // the baseline.
            paths.area.startNewSubPath (point.x, bottom);
        }
        else
        {
            paths.line.lineTo (point);
        }
        paths.area.lineTo (point);
    }
    paths.area.lineTo (b.getX() + b.getWidth(), bottom);
    paths.area.closeSubPath();
    return paths;
}

void drawToneDisplay (juce::Graphics& g, juce::Rectangle<float> b, float lowCutHz, float highCutHz)
{
    const float top = b.getY();
    const float bottom = b.getY() + b.getHeight();
    const float right = b.getX() + b.getWidth();

    g.setColour (juce::Colour (gridColour));
    for (const double frequency : { 100.0, 1000.0, 10000.0 })
        g.drawVerticalLine (juce::roundToInt (toneX (b, frequency)), top, bottom);
    // This is b.getY() + height / 6, the 0 dB level of toneY.
    g.drawHorizontalLine (juce::roundToInt (b.getY() - b.getHeight() * 6.0f / -36.0f), b.getX(), right);

    const auto response = makeToneResponse (b, makeToneFilters (lowCutHz, highCutHz));

    g.setGradientFill (juce::ColourGradient (theme::accentRed.withAlpha ((juce::uint8) 71), 0.0f, top,
                                             theme::accentRed.withAlpha ((juce::uint8) 0), 0.0f, bottom, false));
    g.fillPath (response.area);

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    // The same halo-then-line stroking as SPACE, but with curved joints and rounded ends.
    g.setColour (theme::accentRed.withAlpha ((juce::uint8) 89));
    g.strokePath (response.line, juce::PathStrokeType (4.0f, curved, juce::PathStrokeType::rounded));
    g.setColour (theme::textColour);
    g.strokePath (response.line, juce::PathStrokeType (1.5f, curved, juce::PathStrokeType::rounded));
}
}

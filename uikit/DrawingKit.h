#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Free drawing routines that paint into a caller's context, in the caller's
// coordinates. They change the context's colour, fill, font, opacity and
// resampling quality and leave the rest of its state alone.

// Strokes a rounded rectangle with a vertical grey metal gradient.
void drawMetalOutline (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float thickness);

// A one-pixel highlight line from x1 to x2 at y, fading at both ends, with a dark
// line one pixel below its middle 80 %.
void drawGlowLine (juce::Graphics& g, float x1, float x2, float y, float alpha);

// The editor background: stone, a dark veil, flickering veins and a top shade.
// Leaves the resampling quality at high.
void drawBackground (juce::Graphics& g, juce::Rectangle<float> area, float glow, double timeSeconds);

// The logo fitted into the area over a red elliptical glow whose strength follows glow.
void drawHeaderEmblem (juce::Graphics& g, juce::Rectangle<float> area, float glow);

// A sunken rounded box with a metal rim, a red inner ring when glowing, and an
// optional title with a red underline above it.
void drawSectionFrame (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, float glow);

// A label and two rows (left over right) of 28 segments spanning -48..0 dB of the
// linear peak levels.
void drawMeter (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label,
                float leftLevel, float rightLevel);

// The caption and value text under a small knob.
void drawSmallKnobCaption (juce::Graphics& g, juce::Point<float> centre, float radius,
                           const juce::String& caption, const juce::String& valueText, bool hovered);

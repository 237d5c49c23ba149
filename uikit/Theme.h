#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The theme shared by every painted surface: four colours, the ember colour ramp,
// the one font recipe and the frequency text.
namespace theme
{
    inline const juce::Colour textColour  { 0xffececec }; // main text and bright strokes
    inline const juce::Colour frameGrey   { 0xff5d5e61 }; // neutral grey; dimmed texts are brightened from it
    inline const juce::Colour accentRed   { 0xffe8101c }; // every glow, arc, selection and underline
    inline const juce::Colour labelGrey   { 0xff9b9b9d }; // captions, meter labels, inactive labels
}

// A font of the framework's default typeface at the given height, bold or plain,
// with the given extra kerning factor.
juce::Font makeFont (float height, bool bold, float extraKerning);

// The four-stop ember ramp (dark red, red, bright red, pale pink) read at a
// position 0..1; positions outside that range are clamped.
juce::Colour rampColour (float position);

// A frequency as text: "250 Hz" below 1 kHz, "2.50 kHz" below 10 kHz, "12.0 kHz" above.
juce::String formatFrequency (float frequency);

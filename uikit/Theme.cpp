/*
 * Builds the shared fonts, reads the four-stop colour ramp and formats frequencies as Hz or kHz
 * text.
 */
#include "uikit/Theme.h"

juce::Font makeFont (float height, bool bold, float extraKerning)
{
    const juce::FontOptions options (height, bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (options).withExtraKerningFactor (extraKerning);
}

juce::Colour rampColour (float position)
{
    static constexpr float stops[4] = { 0.0f, 0.42f, 0.78f, 1.0f };
    static const juce::Colour colours[4] = { juce::Colour (0xff4a0208), juce::Colour (0xffc20812),
                                             juce::Colour (0xffff1e2b), juce::Colour (0xffffe2e4) };

    // Clamps to 0..1; for example, 0.6 falls in the second segment at (0.6 - 0.42) / 0.36 = 0.5.
    const float b = position < 0.0f ? 0.0f : std::min (1.0f, position);

    // A value exactly on a stop belongs to the segment below it; a NaN matches none.
    for (int i = 0; i < 3; ++i)
        if (b <= stops[i + 1])
            return colours[i].interpolatedWith (colours[i + 1], (b - stops[i]) / (stops[i + 1] - stops[i]));

    return colours[3];
}

juce::String formatFrequency (float frequency)
{
    // 2500 gives "2.50 kHz" and 12000 gives "12.0 kHz".
    if (frequency >= 1000.0f)
        return juce::String ((double) (frequency / 1000.0f), frequency < 10000.0f ? 2 : 1) + " kHz";

    // Rounds, so 999.6 prints "1000 Hz" rather than switching to kHz.
    return juce::String (juce::roundToInt (frequency)) + " Hz";
}

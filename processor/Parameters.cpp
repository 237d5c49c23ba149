/*
 * Helpers over the params::all table: the type names, a skewed range, defaults looked up by id,
 * and a read of a parameter's current value.
 */
#include "processor/Parameters.h"

#include <cmath>

juce::StringArray getReverbTypeNames()
{
    return { "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" };
}

juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    range.interval = 0.0f;
    // The skew makes normalised 0.5 land on centre: JUCE maps proportion p to start + (end -
    // start) * p^(1/skew), and 0.5^(1/skew) equals (centre - start) / (end - start).
    range.skew = std::log (0.5f) / std::log ((centre - start) / (end - start));
    range.symmetricSkew = false;
    return range;
}

float getParameterDefault (const juce::String& parameterId)
{
    // This is a linear search, and the first matching id wins.
    for (const auto* spec : params::all)
        if (parameterId == spec->id)
            return spec->defaultValue;

    return 0.0f;
}

float readParameter (const juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId)
{
    const auto* raw = apvts.getRawParameterValue (parameterId);
    // An id the tree does not hold reads as 0.
    if (raw == nullptr)
        return 0.0f;

    return readRawValue (*raw, getParameterDefault (parameterId));
}

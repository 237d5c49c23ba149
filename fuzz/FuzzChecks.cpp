#include "fuzz/FuzzChecks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "processor/VerbProcessor.h"

namespace fuzzchecks
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 4;

struct RawValue
{
    juce::String id;
    float value;
    juce::NormalisableRange<float> range;
};

// Every parameter's raw value (in its own units) as the engine reads it, in the
// processor's parameter order.
std::vector<RawValue> rawValues (VerbProcessor& processor)
{
    std::vector<RawValue> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back ({ ranged->getParameterID(),
                                processor.apvts.getRawParameterValue (ranged->getParameterID())->load(),
                                ranged->getNormalisableRange() });

    return values;
}

void checkRanges (const std::vector<RawValue>& values, juce::StringArray& faults)
{
    for (const auto& v : values)
        if (! (v.value >= v.range.start && v.value <= v.range.end)) // also false for NaN
            faults.add ("parameter " + v.id + " holds " + juce::String (v.value) + ", outside "
                        + juce::String (v.range.start) + " .. " + juce::String (v.range.end));
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

void playNoise (VerbProcessor& processor, juce::StringArray& faults)
{
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                {
                    faults.add ("output sample " + juce::String (i) + " of channel " + juce::String (ch)
                                + " in block " + juce::String (block) + " is not finite");
                    return;
                }
    }
}

// Points TORVA_DATA_DIR at a fresh temporary folder for its lifetime, then puts the
// previous value back and removes the folder.
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        if (const char* old = std::getenv ("TORVA_DATA_DIR"))
            previous = old;

        folder.createDirectory();
        setenv ("TORVA_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryDataFolder()
    {
        if (previous.has_value())
            setenv ("TORVA_DATA_DIR", previous->c_str(), 1);
        else
            unsetenv ("TORVA_DATA_DIR");

        folder.deleteRecursively();
    }

    juce::File settingsFile() const { return folder.getChildFile ("settings.xml"); }

private:
    juce::File folder { juce::File::createTempFile ("torva-fuzz-data") };
    std::optional<std::string> previous;
};

void checkPreferences (const VerbProcessor& processor, const char* which, juce::StringArray& faults)
{
    if (! (processor.uiScale >= 0.5f && processor.uiScale <= 2.0f))
        faults.add (juce::String (which) + " processor: uiScale is " + juce::String (processor.uiScale) + ", outside 0.5 .. 2.0");

    // A bool whose byte is neither 0 nor 1 is undefined behaviour wherever it is read.
    unsigned char byte = 0;
    std::memcpy (&byte, &processor.showTooltips, 1);
    if (byte > 1)
        faults.add (juce::String (which) + " processor: showTooltips holds the byte " + juce::String ((int) byte));
}
} // namespace

juce::StringArray checkStateBlock (const void* data, size_t size)
{
    juce::StringArray faults;
    const auto sizeInBytes = (int) std::min (size, (size_t) std::numeric_limits<int>::max());

    VerbProcessor played;
    played.setStateInformation (data, sizeInBytes);
    const auto restored = rawValues (played);
    checkRanges (restored, faults);
    playNoise (played, faults);

    juce::MemoryBlock saved;
    played.getStateInformation (saved);

    VerbProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto reloadedValues = rawValues (reloaded);

    for (size_t i = 0; i < restored.size() && i < reloadedValues.size(); ++i)
        if (! sameBits (restored[i].value, reloadedValues[i].value))
            faults.add ("parameter " + restored[i].id + " plays " + juce::String (restored[i].value)
                        + " but its saved state restores " + juce::String (reloadedValues[i].value));

    juce::MemoryBlock savedAgain;
    reloaded.getStateInformation (savedAgain);

    if (savedAgain != saved)
        faults.add ("saving the restored state gives other bytes: " + saved.toString().quoted() + " then "
                    + savedAgain.toString().quoted());

    return faults;
}

juce::StringArray checkSettingsFile (const void* data, size_t size)
{
    juce::StringArray faults;
    TemporaryDataFolder folder;

    if (! folder.settingsFile().replaceWithData (data, size))
    {
        faults.add ("could not write " + folder.settingsFile().getFullPathName());
        return faults;
    }

    float scale = 0.0f;
    bool tooltips = false;
    {
        VerbProcessor first;
        checkPreferences (first, "first", faults);
        first.saveSettings();
        scale = first.uiScale;
        tooltips = first.showTooltips;
    }

    VerbProcessor second;
    checkPreferences (second, "second", faults);

    if (! sameBits (second.uiScale, scale) || second.showTooltips != tooltips)
        faults.add ("saved settings read back as uiScale " + juce::String (second.uiScale) + ", showTooltips "
                    + juce::String ((int) second.showTooltips) + " instead of " + juce::String (scale) + ", "
                    + juce::String ((int) tooltips));

    return faults;
}
} // namespace fuzzchecks

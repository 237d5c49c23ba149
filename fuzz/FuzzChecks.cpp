#include "fuzz/FuzzChecks.h"

#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/SecondReader.h"
#include "processor/Parameters.h"
#include "processor/StateBlock.h"
#include "processor/VerbProcessor.h"
#include "processor/XmlIntake.h"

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

// The intake's tree in the second reader's terms: namespace declarations, which
// libxml2 keeps apart from the attributes, are left out.
secondreader::Node describe (const xmlintake::Element& element)
{
    secondreader::Node node { element.name, {}, {} };

    for (const auto& [name, value] : element.attributes)
        if (! secondreader::isNamespaceDeclaration (name))
            node.attributes.emplace_back (name, value);

    for (const auto& child : element.children)
        node.children.push_back (describe (child));

    return node;
}

// The intake and libxml2 take in the same texts and read the same trees from them.
std::optional<xmlintake::Element> readBothWays (const char* text, size_t size, juce::StringArray& faults)
{
    auto intake = xmlintake::parse (text, size);
    auto second = secondreader::read (text, size);

    // Expat takes any version and encoding name in the declaration, libxml2 does not;
    // what follows the declaration must still read alike.
    if (intake.has_value() && ! second.has_value())
        second = secondreader::readWithoutDeclaration (text, size);

    // libxml2 also holds names to the namespace rules, which the intake (an XML 1.0
    // reader without namespaces) has no part in: a text they alone refuse is XML all
    // the same, and must read alike with those rules left out.
    if (intake.has_value() && ! second.has_value())
        second = secondreader::readWithoutDeclaration (text, size, secondreader::Namespaces::ignored);

    if (intake.has_value() != second.has_value())
        faults.add (intake.has_value() ? "the intake takes in a text that libxml2 refuses"
                                       : "the intake refuses a text that libxml2 reads");
    else if (intake.has_value() && ! (describe (*intake) == *second))
        faults.add ("the intake and libxml2 read different trees");

    return intake;
}

// What a value text means, worked out apart from the product's reader: the whole text
// (spaces around it aside) one number as std::from_chars reads it, where a number
// beyond the float range takes the sign and size the C library's long double reader
// gives it; anything else is not a number.
float meaningOf (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return std::numeric_limits<float>::quiet_NaN();
    const auto number = text.substr (first, text.find_last_not_of (" \t\r\n") - first + 1);

    float value = 0.0f;
    const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), value);
    if (end != number.data() + number.size())
        return std::numeric_limits<float>::quiet_NaN();
    if (error == std::errc::result_out_of_range)
        return (float) std::strtold (number.c_str(), nullptr);
    return value;
}

// Every raw value is what the block's text for it means: the last child with the
// parameter's id, its value read exactly, limited to the range (the type snapped to a
// whole index); a missing value or one that is not a number gives the default. A
// refused block leaves the values of a new processor.
void checkValuesMeanTheirText (const std::optional<xmlintake::Element>& root, const std::vector<RawValue>& played,
                               const std::vector<RawValue>& fresh, juce::StringArray& faults)
{
    const bool accepted = root.has_value() && stateblock::isParameterTree (*root);

    for (size_t i = 0; i < played.size() && i < fresh.size(); ++i)
    {
        const auto& spec = *params::all[i];
        float expected = fresh[i].value;

        if (accepted)
        {
            const std::string* text = nullptr;
            for (const auto& child : root->children)
                if (const auto* id = child.attribute ("id"); id != nullptr && *id == spec.id)
                    text = child.attribute ("value");

            const float meaning = text != nullptr ? meaningOf (*text) : std::numeric_limits<float>::quiet_NaN();
            expected = std::isnan (meaning) ? spec.defaultValue
                                            : played[i].range.snapToLegalValue (juce::jlimit (spec.start, spec.end, meaning));
        }

        if (! sameBits (played[i].value, expected))
            faults.add ("parameter " + played[i].id + " plays " + juce::String (played[i].value, 9) + " where its text means "
                        + juce::String (expected, 9));
    }
}

// A saved block is well-formed, holds the root and one PARAM per parameter with an id
// and a value, and each value text reads back as exactly the value that plays.
void checkSavedBlock (const juce::MemoryBlock& saved, const std::vector<RawValue>& played, juce::StringArray& faults)
{
    const auto root = stateblock::read (saved.getData(), (int) saved.getSize());
    if (! root.has_value() || root->name != "TORVA" || ! root->attributes.empty())
    {
        faults.add ("the saved block does not read back as a TORVA tree: " + saved.toString().quoted());
        return;
    }

    if (root->children.size() != params::all.size())
        faults.add ("the saved block holds " + juce::String ((int) root->children.size()) + " children");

    for (const auto& v : played)
    {
        int found = 0;
        for (const auto& child : root->children)
        {
            const auto* id = child.attribute ("id");
            if (id == nullptr || juce::String (*id) != v.id)
                continue;

            ++found;
            const auto* text = child.attribute ("value");
            if (child.name != "PARAM" || child.attributes.size() != 2 || text == nullptr || ! sameBits (meaningOf (*text), v.value))
                faults.add ("the saved child of " + v.id + " does not hold exactly the value that plays");
        }
        if (found != 1)
            faults.add ("the saved block holds " + juce::String (found) + " children for " + v.id);
    }
}
} // namespace

juce::StringArray checkStateBlock (const void* data, size_t size)
{
    juce::StringArray faults;
    const auto sizeInBytes = (int) std::min (size, (size_t) std::numeric_limits<int>::max());

    // The XML text inside the wrapper, read by both readers.
    std::optional<xmlintake::Element> root;
    if (const auto text = stateblock::textOf (data, sizeInBytes))
        root = readBothWays (text->data(), text->size(), faults);

    // What a new processor plays, which a refused block must leave: the same for every
    // input, so worked out once.
    static const auto freshValues = [] { VerbProcessor fresh; return rawValues (fresh); }();

    VerbProcessor played;
    played.setStateInformation (data, sizeInBytes);
    const auto restored = rawValues (played);
    checkRanges (restored, faults);
    checkValuesMeanTheirText (root, restored, freshValues, faults);

    juce::MemoryBlock saved;
    played.getStateInformation (saved);
    checkSavedBlock (saved, restored, faults);
    playNoise (played, faults);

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

    // The processor reads at most the intake's limit and a byte-order mark of the file.
    const auto root = readBothWays (static_cast<const char*> (data), std::min (size, xmlintake::maxBytes + 4), faults);

    // What the file means: the scale's text read exactly and limited to 0.5 .. 2.0 (not
    // a number: 1.0); tooltips on unless the text starts with another letter than
    // 1, t or y. A refused file means the defaults.
    float expectedScale = 1.0f;
    bool expectedTooltips = true;
    if (root.has_value())
    {
        if (const auto* text = root->attribute ("uiScale"); text != nullptr && ! std::isnan (meaningOf (*text)))
            expectedScale = juce::jlimit (0.5f, 2.0f, meaningOf (*text));
        if (const auto* text = root->attribute ("showTooltips"))
        {
            const auto first = text->find_first_not_of (" \t\r\n");
            expectedTooltips = first != std::string::npos && std::string_view ("1tTyY").find ((*text)[first]) != std::string_view::npos;
        }
    }

    float scale = 0.0f;
    bool tooltips = false;
    {
        VerbProcessor first;
        checkPreferences (first, "first", faults);
        if (! sameBits (first.uiScale, expectedScale) || first.showTooltips != expectedTooltips)
            faults.add ("the file reads as uiScale " + juce::String (first.uiScale, 9) + ", showTooltips "
                        + juce::String ((int) first.showTooltips) + " where it means " + juce::String (expectedScale, 9)
                        + ", " + juce::String ((int) expectedTooltips));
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

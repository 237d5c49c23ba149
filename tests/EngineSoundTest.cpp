// The engine's sound pinned from outside its own tables: where the early reflections
// of an impulse land, typed here in milliseconds, and a stored fingerprint of a short
// render of every reverb type. The reference-engine test reads the same constant
// tables as the engine, so a changed tap time, gain or line time passes it; these
// two tests do not.
//
// The fingerprints are exact, and kept per CPU family in
// tests/fingerprints/engine-renders-<family>.txt. The engine's own arithmetic is built
// without contracted multiply-adds and gives the same bits on every CPU, with vector
// or plain lanes alike; but the filter coefficients and the gain curves come from the
// C library's single-precision maths (tanf in the framework's filter makers, sinf,
// cosf, expf, powf), and each CPU family's C library rounds a few arguments
// differently in the last bit. Such a bit changes every sample that passes the filter
// or gain it sets while that setting is in use, so the hashes of those chunks differ.
// So each family has its own file, written by running this test on that CPU (for
// 64-bit ARM under qemu-user, which runs the real aarch64 C library). When a change of
// sound is intended, regenerate them on purpose and commit the new files:
//   TORVA_WRITE_FINGERPRINTS=1 build/tests/torva_tests --gtest_filter='EngineSound.*'
// and, for 64-bit ARM after scripts/cross-test-aarch64.sh has built build-aarch64,
//   TORVA_WRITE_FINGERPRINTS=1 .cache/aarch64/bin/qemu-arm64-run build-aarch64/tests/torva_tests --gtest_filter='EngineSound.*'
// On a CPU family with no file the test is skipped with a message saying so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <vector>

#include "processor/Parameters.h"
#include "processor/VerbProcessor.h"
#include "support/ProcessorFixtures.h"

using fixtures::process;

namespace
{
// Sets a parameter's raw value exactly, as the engine reads it: no round trip through
// the normalised range and its skew.
void setRaw (VerbProcessor& processor, const char* id, float value)
{
    processor.apvts.getRawParameterValue (id)->store (value);
}

// The positions of the loud, separate peaks of a signal, in ascending order: the
// loudest sample of all, then the loudest one at least `spacing` samples from every
// peak found so far, down to `threshold` times the loudest.
std::vector<int> findPeaks (const float* samples, int length, float threshold, int spacing)
{
    std::vector<float> magnitude (samples, samples + length);
    for (auto& m : magnitude)
        m = std::abs (m);

    const float floor = threshold * *std::max_element (magnitude.begin(), magnitude.end());
    std::vector<int> peaks;
    for (int found = 0; found < 32; ++found)
    {
        const auto loudest = std::max_element (magnitude.begin(), magnitude.end());
        if (*loudest <= floor)
            break;
        const int at = (int) (loudest - magnitude.begin());
        peaks.push_back (at);
        std::fill (magnitude.begin() + std::max (0, at - spacing), magnitude.begin() + std::min (length, at + spacing + 1), 0.0f);
    }
    std::sort (peaks.begin(), peaks.end());
    return peaks;
}

//==============================================================================
// The fingerprint of a render: a 32-bit FNV-1a hash of the exact bits of every chunk
// of frames (left then right sample of each frame), so a mismatch tells where the
// output first changed.
constexpr int fingerprintChunk = 64;
constexpr double fingerprintRate = 48000.0;
constexpr int fingerprintFrames = 12000; // 0.25 s

using Fingerprint = std::vector<std::uint32_t>;

Fingerprint fingerprintOf (const juce::AudioBuffer<float>& render)
{
    Fingerprint chunks;
    for (int start = 0; start < render.getNumSamples(); start += fingerprintChunk)
    {
        std::uint32_t hash = 2166136261u;
        for (int i = start; i < std::min (start + fingerprintChunk, render.getNumSamples()); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                std::uint32_t bits;
                const float sample = render.getSample (ch, i);
                std::memcpy (&bits, &sample, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                    hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 16777619u;
            }
        chunks.push_back (hash);
    }
    return chunks;
}

// A short, fixed piece through one type: 25 ms of quiet noise and then silence, in
// blocks of uneven sizes, with the parameters moved a little past the middle (ramps of
// the pre-delay and the mix, new filter coefficients, a new decay and size). The
// quiet burst lets the GATED type's gate open, hold and start to close within it.
juce::AudioBuffer<float> renderType (int type)
{
    VerbProcessor processor;
    setRaw (processor, "type", (float) type);
    setRaw (processor, "predelay", 7.0f);
    setRaw (processor, "decay", 0.3f);
    setRaw (processor, "size", 60.0f);
    setRaw (processor, "early", 45.0f);
    setRaw (processor, "lowcut", 120.0f);
    setRaw (processor, "highcut", 9000.0f);
    setRaw (processor, "mod", 60.0f);
    setRaw (processor, "width", 80.0f);
    setRaw (processor, "mix", 85.0f);
    processor.prepareToPlay (fingerprintRate, 1024);

    auto input = fixtures::makeNoise (2, fingerprintFrames, 1400 + type, 0.04f);
    input.clear (1200, fingerprintFrames - 1200);

    const int blockSizes[] = { 480, 37, 1024, 5, 333 };
    bool moved = false;
    for (int done = 0, block = 0; done < fingerprintFrames; ++block)
    {
        if (! moved && done >= 6000)
        {
            setRaw (processor, "predelay", 3.0f);
            setRaw (processor, "decay", 0.25f);
            setRaw (processor, "size", 35.0f);
            setRaw (processor, "highcut", 6000.0f);
            setRaw (processor, "width", 50.0f);
            setRaw (processor, "mix", 100.0f);
            moved = true;
        }
        const int size = std::min (blockSizes[block % 5], fingerprintFrames - done);
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, done, size);
        process (processor, view);
        done += size;
    }
    return input;
}

// The CPU families whose fingerprints are kept in the repository; on any other the
// name is empty.
#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* cpuFamily = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* cpuFamily = "aarch64";
#else
constexpr const char* cpuFamily = "";
#endif

juce::File fingerprintFile()
{
    const juce::String family (*cpuFamily != 0 ? cpuFamily : "unknown");
    return juce::File (TORVA_FINGERPRINT_DIR).getChildFile ("engine-renders-" + family + ".txt");
}

// The stored fingerprints by type name: one line per type, the name and then the
// chunk hashes in hexadecimal; lines starting with # are comments.
std::map<juce::String, Fingerprint> readFingerprints()
{
    std::map<juce::String, Fingerprint> stored;
    juce::StringArray lines;
    fingerprintFile().readLines (lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();
        auto& chunks = stored[tokens[0]];
        for (int t = 1; t < tokens.size(); ++t)
            chunks.push_back ((std::uint32_t) tokens[t].getHexValue64());
    }
    return stored;
}

using NamedFingerprints = std::vector<std::pair<juce::String, Fingerprint>>;

void writeFingerprints (const NamedFingerprints& fingerprints)
{
    juce::String text;
    text << "# Fingerprints of the reverb engine's output, one line per type: a 32-bit FNV-1a hash of\n"
         << "# every " << fingerprintChunk << " frames of a " << fingerprintFrames << "-frame stereo render at "
         << (int) fingerprintRate << " Hz (tests/EngineSoundTest.cpp), on " << cpuFamily << ".\n"
         << "# Written by: TORVA_WRITE_FINGERPRINTS=1 build/tests/torva_tests --gtest_filter='EngineSound.*'\n";
    for (const auto& [name, chunks] : fingerprints)
    {
        text << name;
        for (auto hash : chunks)
            text << " " << juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 8);
        text << "\n";
    }
    fingerprintFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (fingerprintFile().replaceWithText (text, false, false, "\n"));
}
} // namespace

// An impulse through HALL, with the late network held down (shortest decay, early at
// full level) and the filters opened wide, shows the ten early reflections as separate
// peaks. Their times are typed here, not taken from the engine's tables.
TEST (EngineSound, EarlyReflectionsLandAtTheTapTimes)
{
    const double tapTimesMs[] = { 4.3, 7.9, 11.7, 16.1, 19.3, 23.9, 29.1, 35.3, 41.9, 47.3 };
    const double hallStretch = 1.3;          // HALL spreads the taps out; size 50 adds no stretch
    const double channelStretch[] = { 1.0, 1.13 }; // the right channel's taps come later

    for (double rate : { 48000.0, 44100.0 })
    {
        VerbProcessor processor;
        setRaw (processor, "type", 1.0f);
        setRaw (processor, "predelay", 0.0f);
        setRaw (processor, "decay", 0.2f);
        setRaw (processor, "size", 50.0f);
        setRaw (processor, "early", 100.0f);
        setRaw (processor, "lowcut", 20.0f);
        setRaw (processor, "highcut", 20000.0f);
        setRaw (processor, "mod", 0.0f);
        setRaw (processor, "width", 100.0f);
        setRaw (processor, "mix", 100.0f);
        processor.prepareToPlay (rate, 8192);

        // The pre-delay ramps from 0 to its floor of one sample first.
        juce::AudioBuffer<float> buffer (2, (int) (rate * 0.11));
        buffer.clear();
        process (processor, buffer);

        buffer.setSize (2, (int) (rate * 0.08));
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        process (processor, buffer);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto peaks = findPeaks (buffer.getReadPointer (ch), buffer.getNumSamples(), 0.05f, (int) (rate * 0.001));

            // A tap of d samples reads the line d - 1 samples after the impulse went in.
            // The taps alternate in sign, the first one positive.
            juce::String table;
            bool allMatch = peaks.size() == std::size (tapTimesMs);
            for (size_t k = 0; k < std::size (tapTimesMs); ++k)
            {
                const double expected = tapTimesMs[k] * hallStretch * channelStretch[ch] * rate * 0.001 - 1.0;
                const int found = k < peaks.size() ? peaks[k] : -1;
                const float value = found < 0 ? 0.0f : buffer.getSample (ch, found);
                const bool match = std::abs (found - expected) <= 1.0 && (k % 2 == 0 ? value > 0.0f : value < 0.0f);
                allMatch = allMatch && match;
                table << "\n  tap " << (int) k << ": expected " << juce::String (expected / rate * 1000.0, 3)
                      << " ms, " << (k % 2 == 0 ? "positive" : "negative") << "; peak at "
                      << (found < 0 ? juce::String ("none") : juce::String (found / rate * 1000.0, 3) + " ms, " + juce::String (value))
                      << (match ? "" : "  <- off");
            }
            EXPECT_TRUE (allMatch) << rate << " Hz, channel " << ch << ", " << peaks.size() << " peaks" << table;
        }
    }
}

// Every type's render against its stored fingerprint, chunk by chunk; a mismatch names
// the type and the first frames that differ.
TEST (EngineSound, RenderOfEveryTypeMatchesItsFingerprint)
{
    const auto names = getReverbTypeNames();
    NamedFingerprints rendered;
    for (int type = 0; type < names.size(); ++type)
        rendered.emplace_back (names[type], fingerprintOf (renderType (type)));

    if (juce::SystemStats::getEnvironmentVariable ("TORVA_WRITE_FINGERPRINTS", {}).isNotEmpty())
    {
        writeFingerprints (rendered);
        GTEST_SKIP() << "wrote " << fingerprintFile().getFullPathName();
    }

    // A family the repository keeps fingerprints for must have them; on any other CPU
    // the test can neither pass nor fail, and says why.
    if (*cpuFamily == 0)
        GTEST_SKIP() << "no fingerprints are kept for this CPU family: its C library may round the filter "
                        "maths differently; write them with TORVA_WRITE_FINGERPRINTS=1 on this CPU to check it";
    ASSERT_TRUE (fingerprintFile().existsAsFile()) << "no fingerprint file " << fingerprintFile().getFullPathName()
                                                   << "; see the comment at the top of this test";
    const auto stored = readFingerprints();
    for (const auto& [name, chunks] : rendered)
    {
        const auto entry = stored.find (name);
        if (entry == stored.end())
        {
            ADD_FAILURE() << name << ": no stored fingerprint";
            continue;
        }
        const auto& expected = entry->second;
        ASSERT_EQ (expected.size(), chunks.size()) << name << ": the stored fingerprint has another length";

        const auto mismatch = std::mismatch (chunks.begin(), chunks.end(), expected.begin());
        if (mismatch.first != chunks.end())
        {
            const int first = (int) (mismatch.first - chunks.begin()) * fingerprintChunk;
            const auto differing = chunks.size() - (size_t) std::inner_product (chunks.begin(), chunks.end(), expected.begin(), 0,
                                                                               std::plus<>(), std::equal_to<>());
            ADD_FAILURE() << name << ": the output first differs from its fingerprint in frames " << first << " to "
                          << first + fingerprintChunk - 1 << " (" << juce::String (first / fingerprintRate * 1000.0, 1)
                          << " ms into the render); " << differing << " of " << chunks.size() << " chunks differ";
        }
    }
}

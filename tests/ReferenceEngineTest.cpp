// The engine against the reference engine, a plain, unoptimised version of the same
// algorithm: the output must match sample for sample, bit for bit, for every type, in
// mono and stereo.

#include <gtest/gtest.h>

#include <cmath>

#include "processor/ReverbTypes.h"
#include "processor/VerbProcessor.h"
#include "support/ProcessorFixtures.h"

namespace
{
// Circular buffer with a fractional read: write stores at writeIndex and then advances it, so read
// (1) returns the newest sample and read (0) the oldest slot.
struct RefLine
{
    std::vector<float> buffer;
    int writeIndex = 0;

    // Zero-fills at least four slots and restarts writing at slot 0, so a resize also wipes the
    // history.
    void resize (int n) { buffer.assign ((size_t) std::max (n, 4), 0.0f); writeIndex = 0; }
    int length() const { return (int) buffer.size(); }
    void write (float x) { buffer[(size_t) writeIndex] = x; writeIndex = (writeIndex + 1) % length(); }

    float read (float delay) const
    {
        const int length = (int) buffer.size();
        // Counts delay samples back from the next write slot; the loop adds whole lengths until
        // pos is non-negative, so delays longer than the buffer wrap back in.
        float pos = (float) writeIndex - delay;
        while (pos < 0)
            pos += (float) length;
        const int i = (int) pos;
        const float a = buffer[(size_t) (i % length)];
        const float b = buffer[(size_t) ((i + 1) % length)];
        // Linear interpolation between slot i and the next, wrapping past the end: with length 8,
        // writeIndex 0 and delay 0.5, pos is 7.5, giving the midpoint of slots 7 and 0.
        return (b - a) * (pos - (float) i) + a;
    }
};

// One all-pass stage; process overwrites gain with the type's diffusion on every sample, so the
// 0.6 here is never heard.
struct RefAllpass
{
    RefLine line;
    float delay = 100.0f;
    float gain = 0.6f;
};

// The reference engine: each step written out in the simplest form, with new
// coefficient objects on every rebuild.
struct ReferenceEngine
{
    struct Params
    {
        // Plain parameter values; readParams fills them by aggregate initialisation, so its
        // argument order must follow this field order.
        float type, predelay, decay, size, early, lowcut, highcut, mod, width, mix;
    } params;

    double fs = 48000.0;
    RefLine predelayLines[2], earlyLines[2], fdnLines[8];
    RefAllpass diffusers[2][4];
    float dampState[8] {}, lfoPhase[8] {};
    juce::dsp::IIR::Filter<float> lowCut[2], highCut[2];
    // Cut-offs of -1 mean no coefficients exist yet, so the first process call builds them for any
    // cut-off more than 0.01 away from -1.
    float lastLowCut = -1, lastHighCut = -1, gateEnvelope = 0, gateGain = 1;
    int gateHold = 0;
    juce::SmoothedValue<float> mixSmoothed, predelaySmoothed;

    void prepare (double rate)
    {
        fs = rate;
        // Truncates toward zero: at 48 kHz, 260 ms is 12480 samples, and the pre-delay line gets
        // 12488.
        auto msToSamples = [this] (float ms) { return (int) ((double) ms * 0.001 * fs); };
        for (auto& l : predelayLines)
            l.resize (msToSamples (260) + 8);
        for (int c = 0; c < 2; ++c)
        {
            for (int k = 0; k < 4; ++k)
            {
                diffusers[c][k].line.resize (msToSamples (1.6f * allpassTimesMs[(size_t) k]) + 8);
                // The right channel's stages are 1.07 times the left's, so the two channels
                // diffuse differently; the line holds 1.6 times the base time, so the delay always
                // fits.
                diffusers[c][k].delay = (float) msToSamples ((c == 0 ? 1.0f : 1.07f) * allpassTimesMs[(size_t) k]);
            }
            earlyLines[c].resize (msToSamples (104) + 8);
        }
        for (int j = 0; j < 8; ++j)
        {
            // Room for 2.7 times each base time plus 64 samples; process clamps reads to length -
            // 8, so a larger scaled delay is cut short rather than read outside the buffer.
            fdnLines[j].resize (msToSamples (fdnTimesMs[(size_t) j] * 1.35f * 2.0f) + 64);
            dampState[j] = 0;
            lfoPhase[j] = (float) j * 0.785f;
        }
        for (int c = 0; c < 2; ++c)
        {
            lowCut[c].reset();
            highCut[c].reset();
        }
        lastHighCut = lastLowCut = -1;
        gateEnvelope = 0;
        gateGain = 1;
        gateHold = 0;
        const float fsf = (float) fs;
        mixSmoothed.reset (fs, 0.03);
        // setCurrentAndTargetValue jumps without a ramp, so the first block starts at the prepared
        // values; the pre-delay start is not floored, so 0 ms starts at 0 samples though process
        // targets at least 1.
        mixSmoothed.setCurrentAndTargetValue (params.mix * 0.01f);
        predelaySmoothed.reset (fs, 0.1);
        predelaySmoothed.setCurrentAndTargetValue (params.predelay * 0.001f * fsf);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        const int N = buffer.getNumSamples();
        const int n = std::min (buffer.getNumChannels(), 2);
        const float fsf = (float) fs;
        const auto& row = getTypeInfo (juce::roundToInt (params.type));
        // Size 50 gives 0.65 + 0.35 = 1.0; size 0 gives 0.35.
        const float sizeFactor = params.size * 1.3f * 0.01f + 0.35f;
        const float scale = sizeFactor * row.sizeScale;
        // Decay is floored at 0.1 s, which also keeps the division in g finite when decay is 0.
        const float RT = params.decay > 0.1f ? params.decay : 0.1f;
        const float earlyAmount = params.early * 0.01f;
        const float modAmount = params.mod * 0.01f * row.modDepth;
        const float widthAmount = params.width * 0.01f;
        float delay[8], g[8], damp[8];
        for (int j = 0; j < 8; ++j)
        {
            const float Tsec = fdnTimesMs[(size_t) j] * 0.001f;
            delay[j] = fsf * Tsec * scale;
            // Per-pass gain for a 60 dB fall over RT seconds: a 4800-sample loop at 48 kHz with RT
            // 2 s gives 10^-0.15, about 0.708.
            g[j] = powf (10.0f, delay[j] * -3.0f / (fsf * RT));
            // A lower g, from a longer loop or a shorter decay, gives more damping, scaled by the
            // type; the result stays within 0 to 0.95.
            damp[j] = juce::jlimit (0.0f, 0.95f, ((1.0f - g[j]) * 0.6f + 0.4f) * row.damping + 0.05f);
        }
        // Coefficients are rebuilt only when a cut-off has moved more than 0.01 Hz since the last
        // build.
        if (std::abs (params.lowcut - lastLowCut) > 0.01f || std::abs (params.highcut - lastHighCut) > 0.01f)
        {
            lastLowCut = params.lowcut;
            lastHighCut = params.highcut;
            const float f = (float) std::min (fs * 0.45, (double) lastHighCut);
            for (int c = 0; c < 2; ++c)
            {
                lowCut[c].coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (fs, lastLowCut, 0.7f);
                highCut[c].coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (fs, f, 0.7f);
            }
        }
        // Target in samples, at least one, since a read of 1 right after the write returns the
        // sample just written.
        predelaySmoothed.setTargetValue (std::max (fsf * (params.predelay * 0.001f), 1.0f));
        mixSmoothed.setTargetValue (params.mix * 0.01f);
        const float lfoRate = 2.3247786f / fsf;
        // Modulation sweep in samples: mod 100 with a type depth of 1 at 48 kHz gives ±120.
        const float depth = fsf * (modAmount * 0.0025f);
        const float erLevel = (earlyAmount * 1.5f + 0.25f) * row.earlyLevel;
        // More early reflections lower the late level: early 100 gives 0.3 instead of 1.1.
        const float lateLevel = 1.1f - earlyAmount * 0.8f;
        const float attack = expf (-1.0f / (fsf * 0.002f));
        const float release = expf (-1.0f / (fsf * 0.08f));
        // A quarter of the decay, at most 0.6 s: decay 2.2 s at 48 kHz holds for 26400 samples.
        const int holdSamples = (int) (std::min (RT * 0.25f, 0.6f) * fsf);
        const float erScale = sizeFactor * 0.4f + 0.6f;

        for (int i = 0; i < N; ++i)
        {
            const float pd = predelaySmoothed.getNextValue();
            float p[2], e[2], q[2];
            for (int c = 0; c < 2; ++c)
            {
                // With a mono buffer both channels read channel 0, so the stereo network gets the
                // same input twice.
                const float s = buffer.getSample (std::min (c, n - 1), i);
                predelayLines[c].write (s);
                p[c] = predelayLines[c].read (pd);
                earlyLines[c].write (p[c]);
                const float Le = (float) earlyLines[c].length();
                float sum = 0;
                for (int k = 0; k < 10; ++k)
                {
                    // Tap times scale with the type, the size and, on the right, a further 1.13;
                    // the min keeps every tap at least 4 samples inside the line.
                    float d = earlyTapTimesMs[(size_t) k] * 0.001f * fsf * row.earlyTimeScale * erScale * (c == 0 ? 1.0f : 1.13f);
                    d = std::min (Le - 4, d);
                    sum += earlyLines[c].read (d) * earlyTapGains[(size_t) k] * ((k % 2) == 0 ? 1.0f : -1.0f);
                }
                e[c] = sum * 0.35f;
                float x = e[c] * 0.3f + p[c];
                for (auto& stage : diffusers[c])
                {
                    stage.gain = row.diffusion;
                    const float y = stage.line.read (stage.delay);
                    const float v = y * stage.gain + x;
                    stage.line.write (v);
                    // Standard all-pass form: the line stores v = x + g·y, and the stage outputs y
                    // - g·v.
                    x = y - v * stage.gain;
                }
                q[c] = x;
            }
            float o[8], sum = 0;
            for (int j = 0; j < 8; ++j)
            {
                const float Lj = (float) fdnLines[j].length();
                // Each line's LFO runs faster than the one before; wrapping at 2π keeps the phase
                // small so sinf stays precise.
                lfoPhase[j] += ((float) j * 0.13f + 1) * lfoRate;
                if (lfoPhase[j] > 6.2831855f)
                    lfoPhase[j] -= 6.2831855f;
                float dl = sinf (lfoPhase[j]) * depth + delay[j];
                // Keeps the modulated read between 8 samples and 8 short of the line's length.
                dl = dl < 8 ? 8 : std::min (Lj - 8, dl);
                const float r = fdnLines[j].read (dl);
                // One-pole low-pass on each line's output, with damp as the weight kept from the
                // previous state.
                dampState[j] = (dampState[j] - r) * damp[j] + r;
                o[j] = g[j] * dampState[j];
                sum += o[j];
            }
            // Subtracting a quarter of the sum from every output is feedback through I -
            // (2/8)·ones, an 8×8 Householder matrix that mixes every line into every other without
            // changing total energy.
            const float J = sum * 0.25f;
            for (int j = 0; j < 8; ++j)
                fdnLines[j].write (q[j % 2] * 0.5f + (o[j] - J));
            float lateL = (o[0] - o[2] + o[4] - o[6]) * 0.5f;
            float lateR = (o[1] - o[3] + o[5] - o[7]) * 0.5f;
            if (row.gated)
            {
                const float level = std::max (std::abs (p[0]), std::abs (p[1]));
                // Follows the louder pre-delayed channel, with the attack coefficient while rising
                // and the release one while falling.
                gateEnvelope = (gateEnvelope - level) * (level > gateEnvelope ? attack : release) + level;
                bool open;
                // While the envelope is above 0.02 the hold restarts; once below, the gate stays
                // open as the count runs down, so it stays open for holdSamples - 1 more samples.
                if (gateEnvelope > 0.02f) { gateHold = holdSamples; open = gateHold > 0; }
                else if (gateHold <= 0) open = false;
                else { gateHold -= 1; open = gateHold > 0; }
                const float target = open ? 1.0f : 0.0f;
                // Moves 2 % of the way toward open or 0.15 % toward closed per sample, so closing
                // multiplies the gain by 0.9985 each sample.
                gateGain = (target - gateGain) * (target > gateGain ? 0.02f : 0.0015f) + gateGain;
                lateL *= gateGain;
                lateR *= gateGain;
            }
            const float wetL = e[0] * erLevel + lateL * lateLevel;
            const float wetR = e[1] * erLevel + lateR * lateLevel;
            const float mid = (wetR + wetL) * 0.5f;
            // Width 0 gives both channels the mid signal; width 100 returns wetL and wetR
            // unchanged.
            const float side = (wetL - wetR) * 0.5f * widthAmount;
            const float L = side + mid, R = mid - side;
            const float yL = highCut[0].processSample (lowCut[0].processSample (L));
            const float yR = highCut[1].processSample (lowCut[1].processSample (R));
            const float m = mixSmoothed.getNextValue();
            const float angle = m * 1.5707964f;
            // Equal-power crossfade: mix 50 gives about 0.707 for both; the float quarter turn
            // leaves cos at about -4.37e-8, not 0.
            const float dryGain = cosf (angle), wetGain = sinf (angle);
            // Mono output takes the average of the two wet channels.
            if (n == 1)
                buffer.setSample (0, i, dryGain * buffer.getSample (0, i) + (yR + yL) * 0.5f * wetGain);
            else
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, dryGain * buffer.getSample (ch, i) + wetGain * (ch == 0 ? yL : yR));
        }
    }
};

ReferenceEngine::Params readParams (VerbProcessor& processor)
{
    auto v = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    return { v ("type"), v ("predelay"), v ("decay"), v ("size"), v ("early"), v ("lowcut"), v ("highcut"), v ("mod"), v ("width"), v ("mix") };
}

// Compares bit patterns with memcmp, so 0 against -0 counts as a difference; returns the first
// differing sample index in any channel, or -1.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return i;
    return -1;
}
} // namespace

TEST (ReferenceEngine, OutputIsBitIdenticalToTheReferenceEngine)
{
    struct Case
    {
        int type, channels;
        double rate;
        float predelay, mix, width;
    };
    const Case cases[] = {
        { 0, 2, 48000.0, 12.0f, 30.0f, 100.0f }, { 1, 2, 44100.0, 0.0f, 100.0f, 40.0f },
        { 2, 2, 96000.0, 250.0f, 60.0f, 0.0f },  { 3, 1, 48000.0, 5.0f, 80.0f, 100.0f },
        { 4, 2, 22050.0, 40.0f, 50.0f, 70.0f },  { 5, 2, 48000.0, 12.0f, 100.0f, 100.0f },
        { 5, 1, 44100.0, 0.0f, 45.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type) + ", " + juce::String (c.channels) + " ch, " + juce::String (c.rate));
        VerbProcessor processor;
        fixtures::setParameter (processor, "type", (float) c.type);
        fixtures::setParameter (processor, "predelay", c.predelay);
        fixtures::setParameter (processor, "mix", c.mix);
        fixtures::setParameter (processor, "width", c.width);
        processor.prepareToPlay (c.rate, 300);

        ReferenceEngine reference;
        // Read before prepare, since prepare starts the reference's smoothers from these values,
        // as the processor's were started from the same parameters.
        reference.params = readParams (processor);
        reference.prepare (c.rate);

        // Seeded by type, so every run of a case sees the same block sizes and automation.
        juce::Random random (c.type);
        for (int block = 0; block < 40; ++block)
        {
            // Blocks of odd sizes, a burst then silence (for the gate), and
            // parameters that move between blocks (the cut-offs among them).
            const int size = 1 + random.nextInt (700);
            // Blocks 0 to 19 carry noise at 0.8; the rest are silent so the gate gets to close.
            auto buffer = fixtures::makeNoise (c.channels, size, block, block < 20 ? 0.8f : 0.0f);
            auto expected = buffer;

            // Blocks 3, 10, 17, 24, 31 and 38 set seven parameters to random normalised values;
            // the reference then rereads the resulting plain values.
            if (block % 7 == 3)
                for (const char* id : { "lowcut", "highcut", "decay", "size", "mod", "early", "mix" })
                    processor.apvts.getParameter (id)->setValueNotifyingHost (random.nextFloat());
            reference.params = readParams (processor);

            fixtures::process (processor, buffer);
            reference.process (expected);
            // ASSERT ends the case at the first mismatched block.
            ASSERT_EQ (firstDifference (buffer, expected), -1) << "block " << block;
        }
    }
}

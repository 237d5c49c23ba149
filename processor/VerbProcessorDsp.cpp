// The reverb engine: preparation and the per-block signal path of VerbProcessor.

#include "processor/VerbProcessor.h"
#include "processor/FloatLanes.h"
#include "processor/LineBank.h"
#include "processor/Parameters.h"
#include "processor/ReverbTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr float twoPi = 6.2831855f;

// A parameter's raw value through its handle, its default when it is not a number.
float load (const std::atomic<float>* value, float defaultValue) noexcept
{
    return readRawValue (*value, defaultValue);
}

// A pass-through second-order set: gives every filter biquad-sized coefficient
// storage and state before audio runs, so later updates never allocate.
constexpr std::array<float, 6> passThroughBiquad { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

// The high-pass then the low-pass of one channel, inlined into the sample loop.
[[gnu::flatten]] float filterPair (juce::dsp::IIR::Filter<float>& highPass, juce::dsp::IIR::Filter<float>& lowPass, float x) noexcept
{
    return lowPass.processSample (highPass.processSample (x));
}

// True when some lane is not a number.
bool anyNaN (FloatLanes x) noexcept
{
    float values[4];
    x.store (values);
    return std::isnan (values[0]) || std::isnan (values[1]) || std::isnan (values[2]) || std::isnan (values[3]);
}

void prepareBiquad (juce::dsp::IIR::Filter<float>& filter)
{
    if (filter.coefficients->getFilterOrder() != 2)
        *filter.coefficients = passThroughBiquad;
    filter.reset();
}

// True when a sample is infinite or not a number, i.e. its exponent bits are all
// ones; four samples at a time, since clean audio pays for this scan every block.
bool containsNonFinite (const float* data, int numSamples) noexcept
{
    const auto exponent = IntLanes::broadcast (0x7f800000);
    auto found = LaneMask::none();
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        found = found | ((bitsOf (FloatLanes::load (data + i)) & exponent) == exponent);

    bool any = anyLane (found);
    for (; i < numSamples; ++i)
        any = any || ! std::isfinite (data[i]);
    return any;
}

void zeroNonFinite (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            data[i] = 0.0f;
}

// A non-finite input sample counts as silence everywhere: it becomes 0 before the
// dry path, the meter or the engine reads it. A buffer flagged clear holds zeros.
void replaceNonFiniteInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
        if (containsNonFinite (buffer.getReadPointer (ch), numSamples))
            zeroNonFinite (buffer.getWritePointer (ch), numSamples);
}

// The peak magnitudes of the left and right channels, for the meters.
void storePeaks (std::array<std::atomic<float>, 2>& peaks, const juce::AudioBuffer<float>& buffer, int rightChannel) noexcept
{
    peaks[0].store (buffer.getMagnitude (0, 0, buffer.getNumSamples()));
    peaks[1].store (buffer.getMagnitude (rightChannel, 0, buffer.getNumSamples()));
}
} // namespace

bool VerbProcessor::gateStateIsFinite() const noexcept
{
    return std::isfinite (gateEnvelope) && std::isfinite (gateGain);
}

void VerbProcessor::resetGate() noexcept
{
    gateEnvelope = 0.0f;
    gateGain = 1.0f;
    gateHold = 0;
}

// Every piece of audio history back to silence, in place: the lines keep their
// lengths and write positions, the filters their coefficients and state storage.
void VerbProcessor::clearEngineState() noexcept
{
    for (auto& line : predelayLines)
        line.clear();
    for (auto& line : earlyLines)
        line.clear();
    for (auto& channel : diffusers)
        for (auto& stage : channel)
            stage.line.clear();
    for (auto& line : fdnLines)
        line.clear();
    dampState.fill (0.0f);

    for (size_t c = 0; c < 2; ++c)
    {
        lowCutFilters[c].reset();
        highCutFilters[c].reset();
    }

    resetGate();
}

void VerbProcessor::zeroNonFiniteRingEntries (int first, int count) noexcept
{
    for (int k = 0; k < std::min (count, analysisRingSize); ++k)
    {
        auto& entry = analysisRing[(size_t) ((first + k) & (analysisRingSize - 1))];
        if (! std::isfinite (entry.load (std::memory_order_relaxed)))
            entry.store (0.0f, std::memory_order_relaxed);
    }
}

// After a block whose engine state overflowed: the state starts again from silence,
// and the block's output and ring entries that are not finite become 0.
void VerbProcessor::recoverFromOverflow (float* const* output, int numChannels, int numSamples, int firstRingIndex) noexcept
{
    clearEngineState();
    for (int ch = 0; ch < numChannels; ++ch)
        zeroNonFinite (output[ch], numSamples);
    zeroNonFiniteRingEntries (firstRingIndex, numSamples);
}

void VerbProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const double fs = sampleRate;
    const auto msToSamples = [fs] (float ms) { return (int) ((double) ms * 0.001 * fs); };

    for (auto& line : predelayLines)
        line.resize (msToSamples (260.0f) + 8);

    for (size_t c = 0; c < 2; ++c)
    {
        const float spread = c == 0 ? 1.0f : 1.07f;

        for (size_t k = 0; k < 4; ++k)
        {
            auto& stage = diffusers[c][k];
            stage.line.resize (msToSamples (1.6f * allpassTimesMs[k]) + 8);
            stage.delay = (float) msToSamples (spread * allpassTimesMs[k]);
        }

        earlyLines[c].resize (msToSamples (104.0f) + 8);
    }

    for (size_t j = 0; j < 8; ++j)
    {
        fdnLines[j].resize (msToSamples (fdnTimesMs[j] * 1.35f * 2.0f) + 64);
        dampState[j] = 0.0f;
        lfoPhase[j] = (float) j * 0.785f;
    }

    // reset() clears the state and keeps the coefficients; the first block replaces
    // them anyway, so the placeholder set only sizes the state for second order.
    for (size_t c = 0; c < 2; ++c)
    {
        prepareBiquad (lowCutFilters[c]);
        prepareBiquad (highCutFilters[c]);
    }

    lastHighCut = -1.0f;
    lastLowCut = -1.0f;
    resetGate();

    const float fsf = (float) fs;
    mixSmoothed.reset (fs, 0.03);
    mixSmoothed.setCurrentAndTargetValue (load (mixValue, params::mix.defaultValue) * 0.01f);
    predelaySmoothed.reset (fs, 0.1);
    predelaySmoothed.setCurrentAndTargetValue (load (predelayValue, params::predelay.defaultValue) * 0.001f * fsf);
}

//==============================================================================
// Everything a block needs that depends only on the parameters and the sample rate,
// computed once per block.
struct VerbProcessor::BlockSettings
{
    bool gated;
    float diffusion;
    float earlyTimeScale;
    float erScale;
    float widthAmount;
    float lineDelay[8];
    float feedback[8];
    float damping[8];
    float lfoStep[8];
    float depth;
    float erLevel;
    float lateLevel;
    float attack;
    float release;
    int holdSamples;
};

// The ten early-reflection taps of both channels. Each tap lies within its line (at
// most its length less 4), so one wrap brings each read position into range; the
// positions, the interpolations and the products with the gains run four taps to a
// set of lanes, and the sum adds the products one by one in tap order.
class VerbProcessor::EarlyReflections
{
public:
    EarlyReflections (const VerbProcessor& processor, const BlockSettings& settings) noexcept
    {
        // Odd taps subtract: a product with a negated gain is exactly the negated product.
        for (size_t k = 0; k < 10; ++k)
            signedTapGains[k] = (k & 1) == 0 ? earlyTapGains[k] : -earlyTapGains[k];

        const float fsf = (float) processor.sampleRate;
        for (size_t c = 0; c < 2; ++c)
        {
            const float spread = c == 0 ? 1.0f : 1.13f;
            earlyLength[c] = (float) processor.earlyLines[c].length();
            const float limit = earlyLength[c] - 4.0f;
            for (size_t k = 0; k < 10; ++k)
            {
                const float d = earlyTapTimesMs[k] * 0.001f * fsf * settings.earlyTimeScale * settings.erScale * spread;
                tapDelay[c][k] = std::min (limit, d);
            }
        }
    }

    // Writes the pre-delayed sample of channel c into its line, then sums the taps.
    float process (DelayLine& early, size_t c, float preDelayed) noexcept
    {
        early.write (preDelayed);
        const auto writePosition = FloatLanes::broadcast (early.writePositionAsFloat());
        const auto length = FloatLanes::broadcast (earlyLength[c]);
        const auto zero = FloatLanes::broadcast (0.0f);
        const float* data = early.buffer.data();
        float product[12];
        for (size_t h = 0; h < 3; ++h)
        {
            FloatLanes pos = writePosition - FloatLanes::load (tapDelay[c] + 4 * h);
            pos = select (pos < zero, pos + length, pos);
            const IntLanes whole = truncateToInt (pos);
            const FloatLanes fraction = pos - toFloat (whole);
            std::int32_t index[4];
            whole.store (index);
            // The last set holds the two remaining taps and two unused lanes.
            const bool full = h < 2;
            const auto a = FloatLanes::of (data[index[0]], data[index[1]], full ? data[index[2]] : 0.0f, full ? data[index[3]] : 0.0f);
            const auto b = FloatLanes::of (data[index[0] + 1], data[index[1] + 1], full ? data[index[2] + 1] : 0.0f, full ? data[index[3] + 1] : 0.0f);
            const FloatLanes value = (b - a) * fraction + a;
            (value * FloatLanes::load (signedTapGains + 4 * h)).store (product + 4 * h);
        }

        float sum = 0.0f;
        for (size_t k = 0; k < 10; ++k)
            sum += product[k];
        return sum * 0.35f;
    }

private:
    float tapDelay[2][12] {};
    float earlyLength[2];
    float signedTapGains[12] {};
};

// The four series allpass stages of each channel, all eight lines side by side. Each
// stage reads its own line before writing it, so all the reads can come first; the
// chain through the stages then runs per channel, every stage's gain the diffusion.
class VerbProcessor::Diffusers
{
public:
    Diffusers (VerbProcessor& processor, float diffusionToUse) noexcept
        : bank ({ &processor.diffusers[0][0].line, &processor.diffusers[0][1].line, &processor.diffusers[0][2].line, &processor.diffusers[0][3].line,
                  &processor.diffusers[1][0].line, &processor.diffusers[1][1].line, &processor.diffusers[1][2].line, &processor.diffusers[1][3].line }),
          diffusion (diffusionToUse)
    {
        const auto& stages = processor.diffusers;
        for (size_t c = 0; c < 2; ++c)
            delay[c] = FloatLanes::of (stages[c][0].delay, stages[c][1].delay, stages[c][2].delay, stages[c][3].delay);

        for (auto& channel : processor.diffusers)
            for (auto& stage : channel)
                stage.gain = diffusion;
    }

    // The diffused signal q of each channel, from its pre-delayed p and early e.
    void process (const float (&p)[2], const float (&e)[2], float (&q)[2]) noexcept
    {
        FloatLanes read[2];
        bank.read (delay, read);
        float y[8], v[8];
        read[0].store (y);
        read[1].store (y + 4);
        for (size_t c = 0; c < 2; ++c)
        {
            float x = e[c] * 0.3f + p[c];
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t j = 4 * c + k;
                v[j] = y[j] * diffusion + x;
                x = y[j] - v[j] * diffusion;
            }
            q[c] = x;
        }
        bank.write ({ FloatLanes::load (v), FloatLanes::load (v + 4) });
    }

    void finish() noexcept { bank.finish(); }

private:
    LineBank bank;
    FloatLanes delay[2];
    float diffusion;
};

// The eight lines of the feedback network side by side: modulated reads, one-pole
// damping, feedback gains and the Householder mix, with the damping states held in
// lanes for the block. finish() hands the damping states back.
class VerbProcessor::FeedbackNetwork
{
public:
    FeedbackNetwork (VerbProcessor& processor, const BlockSettings& settings) noexcept
        : bank ({ &processor.fdnLines[0], &processor.fdnLines[1], &processor.fdnLines[2], &processor.fdnLines[3],
                  &processor.fdnLines[4], &processor.fdnLines[5], &processor.fdnLines[6], &processor.fdnLines[7] }),
          depth (FloatLanes::broadcast (settings.depth))
    {
        float readMax[8];
        for (size_t j = 0; j < 8; ++j)
            readMax[j] = (float) processor.fdnLines[j].length() - 8.0f;

        for (size_t h = 0; h < 2; ++h)
        {
            lineDelay[h] = FloatLanes::load (settings.lineDelay + 4 * h);
            readLimit[h] = FloatLanes::load (readMax + 4 * h);
            damping[h] = FloatLanes::load (settings.damping + 4 * h);
            feedback[h] = FloatLanes::load (settings.feedback + 4 * h);
            damp[h] = FloatLanes::load (processor.dampState.data() + 4 * h);
        }
    }

    // One sample: lfo holds the modulation of the eight lines, q the diffused input of
    // each channel; o gets the eight line outputs.
    void process (const std::array<float, 8>& lfo, const float (&q)[2], float (&o)[8]) noexcept
    {
        // Delay, then clamp: a delay of at most the length less 8 needs one wrap at most.
        const auto eight = FloatLanes::broadcast (8.0f);
        FloatLanes dl[2], r[2], out[2];
        for (size_t h = 0; h < 2; ++h)
        {
            dl[h] = FloatLanes::load (lfo.data() + 4 * h) * depth + lineDelay[h];
            dl[h] = select (dl[h] < eight, eight, min (dl[h], readLimit[h]));
        }
        bank.read (dl, r);

        for (size_t h = 0; h < 2; ++h)
        {
            damp[h] = (damp[h] - r[h]) * damping[h] + r[h];
            out[h] = feedback[h] * damp[h];
            out[h].store (o + 4 * h);
        }

        float sum = 0.0f;
        for (size_t j = 0; j < 8; ++j)
            sum += o[j];

        // Line j takes q[j & 1] * 0.5 + (o[j] - householder).
        const auto householder = FloatLanes::broadcast (sum * 0.25f);
        const auto input = FloatLanes::of (q[0], q[1], q[0], q[1]) * FloatLanes::broadcast (0.5f);
        const FloatLanes written[2] = { input + (out[0] - householder), input + (out[1] - householder) };
        check = check + ((written[0] - written[0]) + (written[1] - written[1]));
        bank.write (written);
    }

    // True once a value written into the network was not finite: a non-finite value
    // anywhere upstream (pre-delay, early taps, a diffuser stage) reaches these writes
    // in the same sample.
    bool overflowed() const noexcept { return anyNaN (check); }

    void finish (std::array<float, 8>& dampState) noexcept
    {
        for (size_t h = 0; h < 2; ++h)
            damp[h].store (dampState.data() + 4 * h);
        bank.finish();
    }

private:
    LineBank bank;
    FloatLanes depth;
    FloatLanes lineDelay[2], readLimit[2], damping[2], feedback[2], damp[2];
    // Sum of x - x over every value written: 0 while all are finite, NaN otherwise.
    FloatLanes check = FloatLanes::broadcast (0.0f);
};

// The equal-power dry/wet gains, which only change while the mix smoother ramps, and
// the sum of x - x over the block's output samples: NaN once one of them is not
// finite.
struct VerbProcessor::OutputMix
{
    float lastMix = std::numeric_limits<float>::quiet_NaN();
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    float check = 0.0f;

    void setMix (float m) noexcept
    {
        if (juce::exactlyEqual (m, lastMix))
            return;
        const float angle = m * 1.5707964f;
        dryGain = std::cos (angle);
        wetGain = std::sin (angle);
        lastMix = m;
    }
};

//==============================================================================
VerbProcessor::BlockSettings VerbProcessor::cookParameters() const noexcept
{
    BlockSettings s;
    const float fsf = (float) sampleRate;
    const auto& row = getTypeInfo (juce::roundToInt (load (typeValue, params::type.defaultValue)));
    const float sizeFactor = load (sizeValue, params::size.defaultValue) * 1.3f * 0.01f + 0.35f;
    const float scale = sizeFactor * row.sizeScale;
    const float decay = load (decayValue, params::decay.defaultValue);
    const float rt = decay > 0.1f ? decay : 0.1f;
    const float earlyAmount = load (earlyValue, params::early.defaultValue) * 0.01f;
    const float modAmount = load (modValue, params::mod.defaultValue) * 0.01f * row.modDepth;
    s.widthAmount = load (widthValue, params::width.defaultValue) * 0.01f;

    for (size_t j = 0; j < 8; ++j)
    {
        const float seconds = fdnTimesMs[j] * 0.001f;
        s.lineDelay[j] = fsf * seconds * scale;
        s.feedback[j] = std::pow (10.0f, s.lineDelay[j] * -3.0f / (fsf * rt));
        s.damping[j] = juce::jlimit (0.0f, 0.95f, ((1.0f - s.feedback[j]) * 0.6f + 0.4f) * row.damping + 0.05f);
    }

    s.gated = row.gated;
    s.diffusion = row.diffusion;
    s.earlyTimeScale = row.earlyTimeScale;

    const float lfoRate = 2.3247786f / fsf;
    for (size_t j = 0; j < 8; ++j)
        s.lfoStep[j] = ((float) j * 0.13f + 1.0f) * lfoRate;
    s.depth = fsf * (modAmount * 0.0025f);
    s.erLevel = (earlyAmount * 1.5f + 0.25f) * row.earlyLevel;
    s.lateLevel = 1.1f - earlyAmount * 0.8f;
    s.attack = std::exp (-1.0f / (fsf * 0.002f));
    s.release = std::exp (-1.0f / (fsf * 0.08f));
    s.holdSamples = (int) (std::min (rt * 0.25f, 0.6f) * fsf);
    s.erScale = sizeFactor * 0.4f + 0.6f;
    return s;
}

// New filter coefficients once a cut-off has moved by more than 0.01 Hz since the
// last rebuild (always in the first block after prepareToPlay).
void VerbProcessor::updateFilterCoefficients()
{
    const float lowCut = load (lowCutValue, params::lowCut.defaultValue);
    const float highCut = load (highCutValue, params::highCut.defaultValue);
    if (! (std::abs (lowCut - lastLowCut) > 0.01f || std::abs (highCut - lastHighCut) > 0.01f))
        return;

    lastLowCut = lowCut;
    lastHighCut = highCut;
    const auto lowPassFrequency = (float) std::min (sampleRate * 0.45, (double) lastHighCut);
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto highPass = Maker::makeHighPass (sampleRate, lastLowCut, 0.7f);
    const auto lowPass = Maker::makeLowPass (sampleRate, lowPassFrequency, 0.7f);

    // Written into the filters' existing coefficient storage: the same numbers as
    // freshly made coefficient objects, without touching the allocator.
    for (size_t c = 0; c < 2; ++c)
    {
        *lowCutFilters[c].coefficients = highPass;
        *highCutFilters[c].coefficients = lowPass;
    }
}

void VerbProcessor::setSmootherTargets() noexcept
{
    const float fsf = (float) sampleRate;
    predelaySmoothed.setTargetValue (std::max (fsf * (load (predelayValue, params::predelay.defaultValue) * 0.001f), 1.0f));
    mixSmoothed.setTargetValue (load (mixValue, params::mix.defaultValue) * 0.01f);
}

// The modulation of the whole chunk first, so the network loop makes no calls.
void VerbProcessor::advanceModulation (int count, const BlockSettings& settings) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        for (size_t j = 0; j < 8; ++j)
        {
            float phase = lfoPhase[j] + settings.lfoStep[j];
            if (phase > twoPi)
                phase -= twoPi;
            lfoPhase[j] = phase;
            lfoValues[(size_t) k][j] = std::sin (phase);
        }
    }
}

// Samples start … end - 1 of the input through pre-delay, early reflections,
// diffusion, the feedback network, the gate and the width, into wetLeft / wetRight.
void VerbProcessor::renderWetChunk (const float* const* in, int start, int end, const BlockSettings& settings,
                                    EarlyReflections& early, Diffusers& diffusion, FeedbackNetwork& network) noexcept
{
    for (int i = start; i < end; ++i)
    {
        const auto k = (size_t) (i - start);
        const float pd = predelaySmoothed.getNextValue();

        float p[2], e[2], q[2], o[8];
        for (size_t c = 0; c < 2; ++c)
        {
            predelayLines[c].write (in[c][i]);
            p[c] = predelayLines[c].read (pd);
            e[c] = early.process (earlyLines[c], c, p[c]);
        }

        diffusion.process (p, e, q);
        network.process (lfoValues[k], q, o);

        float lateL = (o[0] - o[2] + o[4] - o[6]) * 0.5f;
        float lateR = (o[1] - o[3] + o[5] - o[7]) * 0.5f;
        if (settings.gated)
        {
            const float gain = advanceGate (std::max (std::abs (p[0]), std::abs (p[1])), settings);
            lateL *= gain;
            lateR *= gain;
        }

        storeWet (k, e, lateL, lateR, settings);
    }
}

// The gate on the late part, driven by the louder pre-delayed channel; returns the
// gain for this sample.
float VerbProcessor::advanceGate (float level, const BlockSettings& settings) noexcept
{
    gateEnvelope = (gateEnvelope - level) * (level > gateEnvelope ? settings.attack : settings.release) + level;

    bool open;
    if (gateEnvelope > 0.02f)
    {
        gateHold = settings.holdSamples;
        open = gateHold > 0;
    }
    else if (gateHold <= 0)
    {
        open = false;
    }
    else
    {
        gateHold -= 1;
        open = gateHold > 0;
    }

    const float target = open ? 1.0f : 0.0f;
    gateGain = (target - gateGain) * (target > gateGain ? 0.02f : 0.0015f) + gateGain;
    return gateGain;
}

// Early and late parts at their levels, then mid/side width.
void VerbProcessor::storeWet (size_t k, const float (&e)[2], float lateL, float lateR, const BlockSettings& settings) noexcept
{
    const float wetL = e[0] * settings.erLevel + lateL * settings.lateLevel;
    const float wetR = e[1] * settings.erLevel + lateR * settings.lateLevel;

    const float mid = (wetR + wetL) * 0.5f;
    const float side = (wetL - wetR) * 0.5f * settings.widthAmount;
    wetLeft[k] = side + mid;
    wetRight[k] = mid - side;
}

// The high-pass then the low-pass of each channel. Both channels in one loop: their
// recursions are independent, so they overlap.
void VerbProcessor::filterWetChunk (int count) noexcept
{
    for (size_t k = 0; k < (size_t) count; ++k)
    {
        wetLeft[k] = filterPair (lowCutFilters[0], highCutFilters[0], wetLeft[k]);
        wetRight[k] = filterPair (lowCutFilters[1], highCutFilters[1], wetRight[k]);
    }
}

// The mono wet signal into the analysis ring, from ringIndex on; check takes the sum
// of x - x over what is written (NaN once a value is not finite).
void VerbProcessor::publishWetChunk (int count, int& ringIndex, float& check) noexcept
{
    int index = ringIndex;
    float sum = check;
    for (size_t k = 0; k < (size_t) count; ++k)
    {
        const float monoWet = (wetRight[k] + wetLeft[k]) * 0.5f;
        analysisRing[(size_t) index].store (monoWet, std::memory_order_relaxed);
        sum += monoWet - monoWet;
        index = (index + 1) & (analysisRingSize - 1);
    }
    ringIndex = index;
    check = sum;
}

// The dry input (still in the channels) and the filtered wet signal, mixed in place.
void VerbProcessor::mixChunk (float* const* channels, int numChannels, int start, int end, OutputMix& mixState) noexcept
{
    // Worked on as locals, which the output stores cannot alias, so they stay in registers.
    OutputMix mix = mixState;
    float* const left = channels[0];
    float* const right = channels[1];

    for (int i = start; i < end; ++i)
    {
        const float yL = wetLeft[(size_t) (i - start)];
        const float yR = wetRight[(size_t) (i - start)];
        mix.setMix (mixSmoothed.getNextValue());

        if (numChannels == 1)
        {
            const float monoWet = (yR + yL) * 0.5f;
            left[i] = mix.dryGain * left[i] + monoWet * mix.wetGain;
            mix.check += left[i] - left[i];
        }
        else
        {
            left[i] = mix.dryGain * left[i] + mix.wetGain * yL;
            right[i] = mix.dryGain * right[i] + mix.wetGain * yR;
            mix.check += (left[i] - left[i]) + (right[i] - right[i]);
        }
    }

    mixState = mix;
}

// The signal path over the whole block. It runs in chunks: first the network for
// every sample of the chunk, then the filters over the chunk, then the mix. Each
// sample sees exactly the same arithmetic as in one pass; the library calls of the
// filters just run apart from the network's many live values. Returns true when the
// engine's state or output overflowed.
bool VerbProcessor::runEngine (float* const* channels, int numChannels, int numSamples,
                               const BlockSettings& settings, int& ringIndex) noexcept
{
    // The eight network lines, and the eight diffuser stages (four per channel), run
    // side by side as two banks for the whole block.
    EarlyReflections early (*this, settings);
    Diffusers diffusion (*this, settings.diffusion);
    FeedbackNetwork network (*this, settings);
    OutputMix mix;
    float wetCheck = 0.0f;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int end = std::min (numSamples, start + chunkSize);
        advanceModulation (end - start, settings);
        renderWetChunk (channels, start, end, settings, early, diffusion, network);
        filterWetChunk (end - start);
        publishWetChunk (end - start, ringIndex, wetCheck);
        mixChunk (channels, numChannels, start, end, mix);
    }

    network.finish (dampState);
    diffusion.finish();
    return network.overflowed() || std::isnan (wetCheck) || std::isnan (mix.check) || ! gateStateIsFinite();
}

void VerbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const int n = std::min (numChannels, 2);

    // Nothing to do for an empty block, and nothing can run before the lines exist.
    if (numSamples == 0 || n == 0 || fdnLines[0].length() == 0)
        return;

    for (int ch = n; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    replaceNonFiniteInput (buffer, n);
    const int rightIn = std::min (1, n - 1);
    storePeaks (inputPeak, buffer, rightIn);

    const BlockSettings settings = cookParameters();
    updateFilterCoefficients();
    setSmootherTargets();

    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (rightIn) };
    const int firstRingIndex = analysisWriteIndex.load();
    int ringIndex = firstRingIndex;

    // Input near the largest float can overflow the engine; the state is then cleared
    // so the next block is clean, and nothing non-finite of this block leaves it.
    if (runEngine (channels, n, numSamples, settings, ringIndex))
        recoverFromOverflow (channels, n, numSamples, firstRingIndex);

    analysisWriteIndex.store (ringIndex);
    storePeaks (outputPeak, buffer, rightIn);
}

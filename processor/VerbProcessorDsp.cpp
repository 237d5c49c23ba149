// The reverb engine: preparation and the per-block signal path of VerbProcessor.

#include "processor/VerbProcessor.h"
#include "processor/LineBank.h"
#include "processor/Parameters.h"
#include "processor/ReverbTypes.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr float twoPi = 6.2831855f;

// A misbehaving host can automate a parameter to a value that is not a number; the
// engine then works with the parameter's default, so the network never fills with
// NaN and no delay read is sent outside its line.
float load (const std::atomic<float>* value, float fallback) noexcept
{
    const float v = value->load();
    return std::isnan (v) ? fallback : v;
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
bool anyNaN (__m128 x) noexcept
{
    return _mm_movemask_ps (_mm_cmpunord_ps (x, x)) != 0;
}

// mask ? x : y, lane by lane.
__m128 select (__m128 mask, __m128 x, __m128 y) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, x), _mm_andnot_ps (mask, y));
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
    const __m128i exponent = _mm_set1_epi32 (0x7f800000);
    __m128i found = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128i bits = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (data + i));
        found = _mm_or_si128 (found, _mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent));
    }

    bool any = _mm_movemask_epi8 (found) != 0;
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
    mixSmoothed.setCurrentAndTargetValue (load (mixValue, parameterDefaults::mix) * 0.01f);
    predelaySmoothed.reset (fs, 0.1);
    predelaySmoothed.setCurrentAndTargetValue (load (predelayValue, parameterDefaults::predelay) * 0.001f * fsf);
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
    inputPeak[0].store (buffer.getMagnitude (0, 0, numSamples));
    inputPeak[1].store (buffer.getMagnitude (rightIn, 0, numSamples));

    // Everything that depends only on the parameters, once per block.
    const float fsf = (float) sampleRate;
    const auto& row = getTypeInfo (juce::roundToInt (load (typeValue, parameterDefaults::type)));
    const float sizeFactor = load (sizeValue, parameterDefaults::size) * 1.3f * 0.01f + 0.35f;
    const float scale = sizeFactor * row.sizeScale;
    const float decay = load (decayValue, parameterDefaults::decay);
    const float rt = decay > 0.1f ? decay : 0.1f;
    const float earlyAmount = load (earlyValue, parameterDefaults::early) * 0.01f;
    const float modAmount = load (modValue, parameterDefaults::mod) * 0.01f * row.modDepth;
    const float widthAmount = load (widthValue, parameterDefaults::width) * 0.01f;

    float lineDelay[8], feedback[8], damping[8];
    for (size_t j = 0; j < 8; ++j)
    {
        const float seconds = fdnTimesMs[j] * 0.001f;
        lineDelay[j] = fsf * seconds * scale;
        feedback[j] = std::pow (10.0f, lineDelay[j] * -3.0f / (fsf * rt));
        damping[j] = juce::jlimit (0.0f, 0.95f, ((1.0f - feedback[j]) * 0.6f + 0.4f) * row.damping + 0.05f);
    }

    const float diffusion = row.diffusion;

    if (std::abs (load (lowCutValue, parameterDefaults::lowCut) - lastLowCut) > 0.01f || std::abs (load (highCutValue, parameterDefaults::highCut) - lastHighCut) > 0.01f)
    {
        lastLowCut = load (lowCutValue, parameterDefaults::lowCut);
        lastHighCut = load (highCutValue, parameterDefaults::highCut);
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

    predelaySmoothed.setTargetValue (std::max (fsf * (load (predelayValue, parameterDefaults::predelay) * 0.001f), 1.0f));
    mixSmoothed.setTargetValue (load (mixValue, parameterDefaults::mix) * 0.01f);

    const float lfoRate = 2.3247786f / fsf;
    const float depth = fsf * (modAmount * 0.0025f);
    const float erLevel = (earlyAmount * 1.5f + 0.25f) * row.earlyLevel;
    const float lateLevel = 1.1f - earlyAmount * 0.8f;
    const float attack = std::exp (-1.0f / (fsf * 0.002f));
    const float release = std::exp (-1.0f / (fsf * 0.08f));
    const int holdSamples = (int) (std::min (rt * 0.25f, 0.6f) * fsf);
    const int firstRingIndex = analysisWriteIndex.load();
    int idx = firstRingIndex;
    const float erScale = sizeFactor * 0.4f + 0.6f;

    // Early tap delays per channel, limited to the line. Odd taps subtract: a product
    // with a negated gain is exactly the negated product.
    float tapDelay[2][12] {}, earlyLength[2], signedTapGains[12] {};
    for (size_t k = 0; k < 10; ++k)
        signedTapGains[k] = (k & 1) == 0 ? earlyTapGains[k] : -earlyTapGains[k];
    for (size_t c = 0; c < 2; ++c)
    {
        const float spread = c == 0 ? 1.0f : 1.13f;
        earlyLength[c] = (float) earlyLines[c].length();
        const float limit = earlyLength[c] - 4.0f;
        for (size_t k = 0; k < 10; ++k)
        {
            const float d = earlyTapTimesMs[k] * 0.001f * fsf * row.earlyTimeScale * erScale * spread;
            tapDelay[c][k] = std::min (limit, d);
        }
    }

    float lfoStep[8], readMax[8];
    for (size_t j = 0; j < 8; ++j)
    {
        lfoStep[j] = ((float) j * 0.13f + 1.0f) * lfoRate;
        readMax[j] = (float) fdnLines[j].length() - 8.0f;
    }

    for (auto& channel : diffusers)
        for (auto& stage : channel)
            stage.gain = diffusion;

    // The eight network lines, and the eight diffuser stages (four per channel), run
    // side by side as two banks; the damping states stay in registers for the block.
    LineBank network ({ &fdnLines[0], &fdnLines[1], &fdnLines[2], &fdnLines[3],
                        &fdnLines[4], &fdnLines[5], &fdnLines[6], &fdnLines[7] });
    LineBank diffuserBank ({ &diffusers[0][0].line, &diffusers[0][1].line, &diffusers[0][2].line, &diffusers[0][3].line,
                             &diffusers[1][0].line, &diffusers[1][1].line, &diffusers[1][2].line, &diffusers[1][3].line });
    __m128 lineDelayV[2], readMaxV[2], dampingV[2], feedbackV[2], dampV[2];
    for (size_t h = 0; h < 2; ++h)
    {
        lineDelayV[h] = _mm_loadu_ps (lineDelay + 4 * h);
        readMaxV[h] = _mm_loadu_ps (readMax + 4 * h);
        dampingV[h] = _mm_loadu_ps (damping + 4 * h);
        feedbackV[h] = _mm_loadu_ps (feedback + 4 * h);
        dampV[h] = _mm_loadu_ps (dampState.data() + 4 * h);
    }
    const __m128 diffuserDelay[2] = { _mm_setr_ps (diffusers[0][0].delay, diffusers[0][1].delay, diffusers[0][2].delay, diffusers[0][3].delay),
                                      _mm_setr_ps (diffusers[1][0].delay, diffusers[1][1].delay, diffusers[1][2].delay, diffusers[1][3].delay) };
    // Sum of x - x over every value written into the network (0 for finite x, NaN
    // otherwise): a non-finite value anywhere upstream (pre-delay, early taps, a
    // diffuser stage) reaches these writes in the same sample.
    __m128 networkCheck = _mm_setzero_ps();

    const __m128 depthV = _mm_set1_ps (depth);
    const __m128 eightV = _mm_set1_ps (8.0f);
    const __m128 zeroV = _mm_setzero_ps();

    // The mix gains only change while the mix smoother ramps.
    float lastMix = std::numeric_limits<float>::quiet_NaN();
    float dryGain = 0.0f, wetGain = 0.0f;

    // Sum of x - x over the block's wet and output samples: NaN once one of them is
    // not finite.
    float outputCheck = 0.0f;

    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (rightIn) };
    const float* in[2] = { out[0], out[1] };

    // The block runs in chunks: first the network for every sample of the chunk, then
    // the filters over the chunk, then the mix. Each sample sees exactly the same
    // arithmetic as in one pass; the library calls of the filters just run apart from
    // the network's many live values.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int end = std::min (numSamples, start + chunkSize);

        // The modulation of the whole chunk first, so the network loop makes no calls.
        for (int k = 0; k < end - start; ++k)
        {
            for (size_t j = 0; j < 8; ++j)
            {
                float phase = lfoPhase[j] + lfoStep[j];
                if (phase > twoPi)
                    phase -= twoPi;
                lfoPhase[j] = phase;
                lfoValues[(size_t) k][j] = std::sin (phase);
            }
        }

        for (int i = start; i < end; ++i)
        {
            const float pd = predelaySmoothed.getNextValue();
            const auto& lfo = lfoValues[(size_t) (i - start)];

            float p[2], e[2], q[2];
            for (size_t c = 0; c < 2; ++c)
            {
                const float s = in[c][i];

                predelayLines[c].write (s);
                p[c] = predelayLines[c].read (pd);

                auto& early = earlyLines[c];
                early.write (p[c]);

                // Every tap lies within the line (at most its length less 4), so one wrap
                // brings each read position into range; the positions, the interpolations
                // and the products with the gains run four taps to a vector, and the sum
                // adds the products one by one in tap order.
                const __m128 writePosition = _mm_set1_ps (early.writePositionAsFloat());
                const __m128 length = _mm_set1_ps (earlyLength[c]);
                const float* data = early.buffer.data();
                alignas (16) float product[12];
                for (size_t h = 0; h < 3; ++h)
                {
                    __m128 pos = _mm_sub_ps (writePosition, _mm_loadu_ps (tapDelay[c] + 4 * h));
                    pos = select (_mm_cmplt_ps (pos, zeroV), _mm_add_ps (pos, length), pos);
                    const __m128i whole = _mm_cvttps_epi32 (pos);
                    const __m128 fraction = _mm_sub_ps (pos, _mm_cvtepi32_ps (whole));
                    alignas (16) int index[4];
                    _mm_store_si128 (reinterpret_cast<__m128i*> (index), whole);
                    // The last vector holds the two remaining taps and two unused lanes.
                    const bool full = h < 2;
                    const __m128 a = _mm_setr_ps (data[index[0]], data[index[1]], full ? data[index[2]] : 0.0f, full ? data[index[3]] : 0.0f);
                    const __m128 b = _mm_setr_ps (data[index[0] + 1], data[index[1] + 1], full ? data[index[2] + 1] : 0.0f, full ? data[index[3] + 1] : 0.0f);
                    const __m128 value = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (b, a), fraction), a);
                    _mm_store_ps (product + 4 * h, _mm_mul_ps (value, _mm_loadu_ps (signedTapGains + 4 * h)));
                }

                float sum = 0.0f;
                for (size_t k = 0; k < 10; ++k)
                    sum += product[k];
                e[c] = sum * 0.35f;
            }

            // Each diffuser stage reads its own line before writing it, so all the reads
            // can come first; the chain through the stages then runs per channel, with
            // every stage's gain the type's diffusion.
            __m128 diffuserRead[2];
            diffuserBank.read (diffuserDelay, diffuserRead);
            alignas (16) float y[8];
            _mm_store_ps (y, diffuserRead[0]);
            _mm_store_ps (y + 4, diffuserRead[1]);
            float v[8];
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
            diffuserBank.write ({ _mm_loadu_ps (v), _mm_loadu_ps (v + 4) });

            // The network: delay, clamp (a delay of at most the length less 8 needs one
            // wrap at most), read, damping.
            __m128 dl[2], r[2];
            for (size_t h = 0; h < 2; ++h)
            {
                dl[h] = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (lfo.data() + 4 * h), depthV), lineDelayV[h]);
                dl[h] = select (_mm_cmplt_ps (dl[h], eightV), eightV, _mm_min_ps (dl[h], readMaxV[h]));
            }
            network.read (dl, r);

            alignas (16) float o[8];
            __m128 oV[2];
            for (size_t h = 0; h < 2; ++h)
            {
                dampV[h] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (dampV[h], r[h]), dampingV[h]), r[h]);
                oV[h] = _mm_mul_ps (feedbackV[h], dampV[h]);
                _mm_store_ps (o + 4 * h, oV[h]);
            }

            float sum = 0.0f;
            for (size_t j = 0; j < 8; ++j)
                sum += o[j];

            // Line j takes q[j & 1] * 0.5 + (o[j] - householder).
            const __m128 householder = _mm_set1_ps (sum * 0.25f);
            const __m128 input = _mm_mul_ps (_mm_setr_ps (q[0], q[1], q[0], q[1]), _mm_set1_ps (0.5f));
            const __m128 written[2] = { _mm_add_ps (input, _mm_sub_ps (oV[0], householder)),
                                        _mm_add_ps (input, _mm_sub_ps (oV[1], householder)) };
            networkCheck = _mm_add_ps (networkCheck, _mm_add_ps (_mm_sub_ps (written[0], written[0]), _mm_sub_ps (written[1], written[1])));
            network.write (written);

            float lateL = (o[0] - o[2] + o[4] - o[6]) * 0.5f;
            float lateR = (o[1] - o[3] + o[5] - o[7]) * 0.5f;

            if (row.gated)
            {
                const float level = std::max (std::abs (p[0]), std::abs (p[1]));
                gateEnvelope = (gateEnvelope - level) * (level > gateEnvelope ? attack : release) + level;

                bool open;
                if (gateEnvelope > 0.02f)
                {
                    gateHold = holdSamples;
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
                lateL *= gateGain;
                lateR *= gateGain;
            }

            const float wetL = e[0] * erLevel + lateL * lateLevel;
            const float wetR = e[1] * erLevel + lateR * lateLevel;

            const float mid = (wetR + wetL) * 0.5f;
            const float side = (wetL - wetR) * 0.5f * widthAmount;
            wetLeft[(size_t) (i - start)] = side + mid;
            wetRight[(size_t) (i - start)] = mid - side;
        }

        // Both channels in one loop: their recursions are independent, so they overlap.
        for (int k = 0; k < end - start; ++k)
        {
            wetLeft[(size_t) k] = filterPair (lowCutFilters[0], highCutFilters[0], wetLeft[(size_t) k]);
            wetRight[(size_t) k] = filterPair (lowCutFilters[1], highCutFilters[1], wetRight[(size_t) k]);
        }

        for (int i = start; i < end; ++i)
        {
            const float yL = wetLeft[(size_t) (i - start)];
            const float yR = wetRight[(size_t) (i - start)];

            const float m = mixSmoothed.getNextValue();
            if (! juce::exactlyEqual (m, lastMix))
            {
                const float angle = m * 1.5707964f;
                dryGain = std::cos (angle);
                wetGain = std::sin (angle);
                lastMix = m;
            }

            const float monoWet = (yR + yL) * 0.5f;
            if (n == 1)
            {
                out[0][i] = dryGain * in[0][i] + monoWet * wetGain;
                outputCheck += (monoWet - monoWet) + (out[0][i] - out[0][i]);
            }
            else
            {
                out[0][i] = dryGain * in[0][i] + wetGain * yL;
                out[1][i] = dryGain * in[1][i] + wetGain * yR;
                outputCheck += (monoWet - monoWet) + (out[0][i] - out[0][i]) + (out[1][i] - out[1][i]);
            }

            analysisRing[(size_t) idx].store (monoWet, std::memory_order_relaxed);
            idx = (idx + 1) & (analysisRingSize - 1);
        }
    }

    for (size_t h = 0; h < 2; ++h)
        _mm_storeu_ps (dampState.data() + 4 * h, dampV[h]);
    network.finish();
    diffuserBank.finish();

    // Input near the largest float can overflow the engine; the state is then cleared
    // so the next block is clean, and nothing non-finite of this block leaves it.
    if (anyNaN (networkCheck) || std::isnan (outputCheck) || ! gateStateIsFinite())
        recoverFromOverflow (out, n, numSamples, firstRingIndex);

    analysisWriteIndex.store (idx);
    outputPeak[0].store (buffer.getMagnitude (0, 0, numSamples));
    outputPeak[1].store (buffer.getMagnitude (rightIn, 0, numSamples));
}

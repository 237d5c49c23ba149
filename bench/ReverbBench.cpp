// CPU cost of the reverb per stereo frame at 48 kHz in 512-sample blocks, for each
// type, beside the framework's own reverb at its defaults as a yardstick.
// "ns_per_frame" is the cost of one stereo frame; "realtime" how many times faster
// than real time one core runs it.

#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include "processor/Parameters.h"
#include "processor/VerbProcessor.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}

void report (benchmark::State& state)
{
    const auto frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed ((int64_t) frames);
}

void torvaReverb (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    VerbProcessor processor;
    auto* type = processor.apvts.getParameter ("type");
    type->setValueNotifyingHost (type->convertTo0to1 ((float) state.range (0)));
    processor.prepareToPlay (rate, blockSize);

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel (getReverbTypeNames()[(int) state.range (0)].toStdString());
    report (state);
}

void frameworkReverb (benchmark::State& state)
{
    juce::dsp::Reverb reverb;
    reverb.prepare ({ rate, (juce::uint32) blockSize, 2 });

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel ("yardstick");
    report (state);
}
} // namespace

BENCHMARK (frameworkReverb);
BENCHMARK (torvaReverb)->DenseRange (0, 5);

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VerbEditor.h"
#include "processor/VerbProcessor.h"

// One full paint of the editor (its own layer and every child) into an image, at a
// window scale of range(0) percent, with a live visualiser: the editor has been fed
// a second of noise bursts so that the glow, spectrum stack, embers and meters are
// all drawn.
static void BM_EditorPaint (benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI gui;

    const auto scale = (float) state.range (0) / 100.0f;

    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.prepareToPlay (48000.0, 400);
    VerbEditor editor (processor);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 400);
    juce::MidiBuffer midi;

    for (int tick = 0; tick < 40; ++tick)
    {
        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 1.2f - 0.6f);

            processor.processBlock (buffer, midi);
        }

        editor.timerCallback();
    }

    juce::Image image (juce::Image::ARGB, juce::roundToInt (960.0f * scale), juce::roundToInt (640.0f * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, false);
    }

    state.counters["ms_per_frame"] = benchmark::Counter ((double) state.iterations() / 1000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_EditorPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->MinTime (2.0);

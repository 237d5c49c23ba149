#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VerbEditor.h"
#include "processor/VerbProcessor.h"

// Milliseconds per frame: one full paint of the editor (its own layer and every child) into an image, at a
// window scale of range(0) percent, with a live visualiser: the editor has been fed
// a second of noise bursts so that the glow, spectrum stack, embers and meters are
// all drawn.
static void BM_EditorPaint (benchmark::State& state)
{
    // Kept for the rest of the process: the image caches outlive every benchmark.
    static const auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);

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
}

BENCHMARK (BM_EditorPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->MinTime (2.0);

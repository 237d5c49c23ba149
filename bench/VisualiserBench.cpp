#include <benchmark/benchmark.h>

#include <cmath>

#include "editor/Sketches.h"
#include "editor/VisualiserState.h"
#include "processor/VerbProcessor.h"

namespace
{
    // The image cache behind the backdrop needs the framework's message runtime. It
    // is started once and left running until the process ends: shutting it down
    // from a static destructor or an exit handler would run after parts of the
    // framework's own static state are gone.
    void ensureRuntime()
    {
        static const bool started = [] { juce::initialiseJuce_GUI(); return true; }();
        juce::ignoreUnused (started);
    }
}

// One timer tick of the editor's visualiser: the animation step (ring copy, FFT,
// history, glow, embers, meters) and the paint of the 960 x 250 band, with a loud
// wet signal so that the glow is full and the ember field is busy.
static void BM_VisualiserFrame (benchmark::State& state)
{
    ensureRuntime();
    VerbProcessor processor;
    for (int n = 0; n < VerbProcessor::analysisRingSize; ++n)
        processor.analysisRing[(size_t) n].store (0.5f * std::sin (0.07f * (float) n) + 0.2f * std::sin (0.9f * (float) n));

    VisualiserState visuals;
    visuals.createAnalyser (processor);
    visuals.particleField.particles.reserve (ParticleField::reservedCapacity);
    for (int i = 0; i < 150; ++i)
        visuals.advanceAnimation (processor, VisualiserState::tickSeconds);

    juce::Image image (juce::Image::ARGB, 960, 250, true);
    for (auto _ : state)
    {
        visuals.advanceAnimation (processor, VisualiserState::tickSeconds);
        juce::Graphics g (image);
        g.setOrigin (0, -122);
        visuals.drawVisualiser (g);
        benchmark::DoNotOptimize (image.getPixelAt (480, 150));
    }
    state.counters["embers"] = (double) visuals.particleField.particles.size();
}
BENCHMARK (BM_VisualiserFrame)->Unit (benchmark::kMillisecond);

// Both sketches at the default parameter values, as the editor paints them.
static void BM_SketchesPaint (benchmark::State& state)
{
    ensureRuntime();
    juce::Image image (juce::Image::ARGB, 960, 110, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setOrigin (0, -414);
        sketches::drawSpaceDisplay (g, { 34.0f, 426.0f, 280.0f, 88.0f }, 12.0f, 2.2f, 60.0f, 35.0f);
        sketches::drawToneDisplay (g, { 646.0f, 426.0f, 280.0f, 88.0f }, 120.0f, 9000.0f);
        benchmark::DoNotOptimize (image.getPixelAt (100, 60));
    }
}
BENCHMARK (BM_SketchesPaint)->Unit (benchmark::kMillisecond);

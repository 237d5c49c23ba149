#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "processor/Allpass.h"
#include "processor/DelayLine.h"
#include "processor/Parameters.h"

// The audio processor: ten parameters, the reverb engine, the meters and analysis
// ring the editor reads, host state, and the two per-user preferences.
class VerbProcessor : public juce::AudioProcessor
{
public:
    static constexpr int analysisRingSize = 8192;

    VerbProcessor();
    ~VerbProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Every parameter back to its default, one host gesture per parameter.
    void resetAllParameters();

    // The per-user preferences file; asking for it creates the data folder.
    static juce::File getSettingsFile();
    void saveSettings();

    juce::AudioProcessorValueTreeState apvts;

    float uiScale = 1.0f;
    bool showTooltips = true;

    std::array<std::atomic<float>, 2> inputPeak {};
    std::array<std::atomic<float>, 2> outputPeak {};
    std::array<std::atomic<float>, analysisRingSize> analysisRing {};
    std::atomic<int> analysisWriteIndex { 0 };

private:
    // Lets the tests inspect the engine state without widening the interface.
    friend struct VerbProcessorProbe;

    void loadSettings();
    // The ten raw-value handles in the order of params::all.
    std::array<std::atomic<float>*, params::all.size()> rawValues() const noexcept;

    // Recovery of the engine after input so large that its state overflowed: the
    // state goes back to silence in place, and what the block wrote to the output
    // and the analysis ring that is not finite becomes 0.
    bool gateStateIsFinite() const noexcept;
    void resetGate() noexcept;
    void clearEngineState() noexcept;
    void zeroNonFiniteRingEntries (int first, int count) noexcept;
    void recoverFromOverflow (float* const* output, int numChannels, int numSamples, int firstRingIndex) noexcept;

    // The block's signal path, stage by stage in signal order (VerbProcessorDsp.cpp).
    struct BlockSettings;
    class EarlyReflections;
    class Diffusers;
    class FeedbackNetwork;
    struct OutputMix;

    BlockSettings cookParameters() const noexcept;
    void updateFilterCoefficients();
    void setSmootherTargets() noexcept;
    bool runEngine (float* const* channels, int numChannels, int numSamples, const BlockSettings& settings, int& ringIndex) noexcept;
    void advanceModulation (int count, const BlockSettings& settings) noexcept;
    void renderWetChunk (const float* const* in, int start, int end, const BlockSettings& settings,
                         EarlyReflections& early, Diffusers& diffusion, FeedbackNetwork& network) noexcept;
    float advanceGate (float level, const BlockSettings& settings) noexcept;
    void storeWet (size_t k, const float (&e)[2], float lateL, float lateR, const BlockSettings& settings) noexcept;
    void filterWetChunk (int count) noexcept;
    void publishWetChunk (int count, int& ringIndex, float& check) noexcept;
    void mixChunk (float* const* channels, int numChannels, int start, int end, OutputMix& mix) noexcept;

    double sampleRate = 48000.0;
    std::array<DelayLine, 2> predelayLines;
    std::array<std::array<Allpass, 4>, 2> diffusers;
    std::array<DelayLine, 2> earlyLines;
    std::array<DelayLine, 8> fdnLines;
    std::array<float, 8> dampState {};
    std::array<float, 8> lfoPhase {};
    std::array<juce::dsp::IIR::Filter<float>, 2> lowCutFilters;
    std::array<juce::dsp::IIR::Filter<float>, 2> highCutFilters;
    float lastLowCut = -1.0f;
    float lastHighCut = -1.0f;
    float gateEnvelope = 0.0f;
    float gateGain = 1.0f;
    int gateHold = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> predelaySmoothed;

    // One chunk of a block: the modulation values before the network, and the wet
    // signal between the network and the filters.
    static constexpr int chunkSize = 128;
    std::array<std::array<float, 8>, chunkSize> lfoValues {};
    std::array<float, chunkSize> wetLeft {};
    std::array<float, chunkSize> wetRight {};

    std::atomic<float>* typeValue = nullptr;
    std::atomic<float>* predelayValue = nullptr;
    std::atomic<float>* decayValue = nullptr;
    std::atomic<float>* sizeValue = nullptr;
    std::atomic<float>* earlyValue = nullptr;
    std::atomic<float>* lowCutValue = nullptr;
    std::atomic<float>* highCutValue = nullptr;
    std::atomic<float>* modValue = nullptr;
    std::atomic<float>* widthValue = nullptr;
    std::atomic<float>* mixValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerbProcessor)
};

#pragma once

// Helpers for the editor tests: access to the editor's parts, a recorder of the
// parameter changes and gestures the host would see, synthetic mouse events and a
// message pump for the framework's timers and asynchronous callbacks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include "editor/VerbEditor.h"
#include "processor/VerbProcessor.h"

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

struct VerbEditorProbe
{
    static suite::Look& knobLook (VerbEditor& e) { return e.knobLook; }
    static zelui::PanelLook& panelLook (VerbEditor& e) { return e.panelLook; }
    static juce::TooltipWindow& tooltipWindow (VerbEditor& e) { return e.tooltipWindow; }
    static VerbEditor::LogoButton& logoButton (VerbEditor& e) { return e.logoButton; }
    static zelui::SettingsPanel& settingsPanel (VerbEditor& e) { return e.settingsPanel; }
    static zelui::AboutPanel& aboutPanel (VerbEditor& e) { return e.aboutPanel; }
    static std::array<KnobSlot, VerbEditor::numKnobs>& knobs (VerbEditor& e) { return e.knobs; }
    static suite::Plaque& typeSelector (VerbEditor& e) { return e.typeSelector; }
    static VisualiserState& visualiser (VerbEditor& e) { return e.visualiser; }
    static bool rendererChosen (const VerbEditor& e) { return e.rendererChosen; }
};

namespace editortest
{
// Records, in order, what the host hears from the processor's parameters:
// "begin i", "set i <normalised value>", "end i".
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("set " + std::to_string (index) + " " + juce::String (value, 4).toStdString());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, clicks, false);
}

// Runs the message loop for about the given time.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until the condition holds or the deadline has passed, and
// tells whether it held. Tests wait this way for what timers bring about, so a slow
// (sanitized) build only takes longer instead of failing.
template <typename Condition>
bool pumpMessagesUntil (Condition&& condition, int deadlineMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        pumpMessages (5);
    }

    return true;
}

// One block of noise bursts through the processor, as the host's audio callback would.
inline void processNoise (VerbProcessor& processor, juce::Random& random, int numSamples, float gain)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * gain);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace editortest

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "support/EditorTestSupport.h"

// The host opens and closes the editor many times while audio keeps running on its
// own thread; the processor outlives every editor. Some editors are in a window,
// some leave their logo menu or a panel open when they go. Afterwards nothing of
// any editor may still be reached from the processor.
TEST (EditorLifetime, OpenedAndClosedManyTimesWhileAudioRuns)
{
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    juce::Image canvas (juce::Image::ARGB, 960, 640, true);

    for (int round = 0; round < 40; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* verb = dynamic_cast<VerbEditor*> (editor.get());
        ASSERT_NE (verb, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());

        if (round % 2 == 0)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        for (int tick = 0; tick < 4; ++tick)
            verb->timerCallback();

        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }

        if (round % 4 == 0)
            verb->showMainMenu();
        if (round % 3 == 1)
            verb->handleMenuResult (1 + 2 * (round % 2));

        editortest::pumpMessages (10);
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    // Menus left open notice that their editor is gone; their late results must
    // find nothing to act on.
    editortest::pumpMessages (300);

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);

    // No listener of a destroyed editor is left on the parameters.
    for (auto* parameter : processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.25f);
        parameter->endChangeGesture();
    }

    editortest::pumpMessages (50);
}

// The editor takes its two looks off the knobs and off itself before any of its
// parts is destroyed; only a debug build of the framework would notice a look that
// dies while still in use. Each knob and the logo button (which draws with the
// editor's look) tell, as they are destroyed, which look they still have.
TEST (EditorLifetime, LooksAreTakenOffBeforeThePartsAreDestroyed)
{
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    auto editor = std::make_unique<VerbEditor> (processor);
    const std::map<const juce::LookAndFeel*, std::string> editorLooks { { &VerbEditorProbe::knobLook (*editor), "knob look" },
                                                                        { &VerbEditorProbe::panelLook (*editor), "panel look" } };

    struct LookAtDeletion : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component& component) override
        {
            looks.push_back (&component.getLookAndFeel());
        }

        std::vector<const juce::LookAndFeel*> looks;
    } watcher;

    for (auto& knob : VerbEditorProbe::knobs (*editor))
        knob.slider.addComponentListener (&watcher);
    VerbEditorProbe::logoButton (*editor).addComponentListener (&watcher);

    editor.reset();

    ASSERT_EQ (watcher.looks.size(), (size_t) VerbEditor::numKnobs + 1);
    for (size_t i = 0; i < watcher.looks.size(); ++i)
    {
        const auto found = editorLooks.find (watcher.looks[i]);
        EXPECT_TRUE (found == editorLooks.end())
            << (i < VerbEditor::numKnobs ? "knob " + std::to_string (i) : "the logo button") << " still has the "
            << found->second;
    }
}

#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include "support/EditorTestSupport.h"

// The real editor in a real window, fed with audio so that meters, spectrum and
// embers move, written out as pictures for people to look at.
namespace
{
void writePng (const juce::Image& image, const juce::String& name)
{
    EXPECT_TRUE (writeTestPicture (image, name));
}

// About a second of audio and animation: bursts of noise, one tick per 1/30 s.
void run (VerbProcessor& processor, VerbEditor& editor, juce::Random& random, int ticks)
{
    for (int tick = 0; tick < ticks; ++tick)
    {
        const auto gain = (tick % 24) < 10 ? 0.7f : 0.0f;

        for (int block = 0; block < 4; ++block)
            editortest::processNoise (processor, random, 400, gain);

        editor.timerCallback();
    }
}
} // namespace

TEST (EditorScreenshot, LiveEditorAt100And150Percent)
{
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.showTooltips = true;
    processor.prepareToPlay (48000.0, 400);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& verb = dynamic_cast<VerbEditor&> (*editor);

    // The window content, as a plug-in client has it: the editor is its only child.
    juce::Component window;
    window.addAndMakeVisible (*editor);
    window.setBounds (editor->getBoundsInParent());
    window.addToDesktop (0);
    window.setVisible (true);

    juce::Random random (3);
    run (processor, verb, random, 82);

    const auto& state = VerbEditorProbe::visualiser (verb);
    EXPECT_GT (state.inputMeter[0], 0.1f);
    EXPECT_GT (state.outputMeter[1], 0.01f);
    EXPECT_GT (state.glow, 0.1f);
    EXPECT_FALSE (state.particleField.particles.empty());

    const auto shot100 = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (shot100.getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
    writePng (shot100, "editor-100.png");

    processor.uiScale = 1.5f;
    verb.applyUiSettings();
    window.setBounds (editor->getBoundsInParent().withPosition (window.getPosition()));
    run (processor, verb, random, 30);

    const auto shot150 = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (shot150.getBounds(), juce::Rectangle<int> (0, 0, 1440, 960));
    writePng (shot150, "editor-150.png");

    // The logo menu and the settings panel, both drawn inside the scaled editor.
    verb.showMainMenu();
    writePng (window.createComponentSnapshot (window.getLocalBounds()), "editor-menu-150.png");
    juce::PopupMenu::dismissAllActiveMenus();
    editortest::pumpMessages (50);

    verb.handleMenuResult (1);
    writePng (window.createComponentSnapshot (window.getLocalBounds()), "editor-settings-150.png");
    verb.handleMenuResult (3);
    writePng (window.createComponentSnapshot (window.getLocalBounds()), "editor-about-150.png");
    verb.hideAllPanels();
}

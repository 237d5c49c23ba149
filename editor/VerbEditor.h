#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

#include "editor/KnobSlot.h"
#include "editor/VisualiserState.h"
#include "panels/AboutPanel.h"
#include "panels/PanelLook.h"
#include "panels/SettingsPanel.h"
#include "uikit/Look.h"
#include "uikit/Plaque.h"

class VerbProcessor;

// The header logo, in editor coordinates: the logo button's hit area, the emblem
// and the caret under it.
inline const juce::Rectangle<float> logoArea { 385.0f, 4.0f, 190.0f, 92.0f };

// The plug-in's window: a fixed 960 x 640 layout, scaled as a whole by the user's
// window-scale preference. It shows the meters, the visualiser, nine knobs, the
// reverb-type selector, the SPACE and TONE sketches and the logo menu, and hosts
// the settings and about panels. Everything here runs on the message thread.
class VerbEditor : public juce::AudioProcessorEditor,
                   public juce::Timer
{
public:
    static constexpr int numKnobs = 9;

    explicit VerbEditor (VerbProcessor& processorToEdit);
    ~VerbEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Scale, 960 x 640 size and tooltip delay from the processor's preferences.
    void applyUiSettings();

    // The current raw value of a parameter, in its own units.
    float getParameterValue (const juce::String& parameterId) const;

    // The text shown under a knob for the parameter's current value.
    juce::String formatKnobValue (const juce::String& parameterId) const;

    // The logo menu: opens asynchronously and returns at once.
    void showMainMenu();
    // 1 settings panel, 2 reset of every parameter, 3 about panel; anything else
    // (0: the menu was dismissed) does nothing.
    void handleMenuResult (int result);
    void hideAllPanels();
    // Makes panel the only visible one, over the whole editor, with keyboard focus.
    void showPanel (zelui::OverlayPanel& panel);

    // The invisible hit area over the header logo; a press on it opens the menu.
    struct LogoButton : public juce::Component,
                        public juce::SettableTooltipClient
    {
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;

        std::function<void()> onClick;
        bool hovered = false;
    };

private:
    // Lets the tests reach the parts without widening the interface.
    friend struct VerbEditorProbe;

    void configureKnobs();
    void bindTypeSelector();
    void configureLogoButton();
    void chooseRendererOnce();

    void drawSpaceDisplay (juce::Graphics& g, juce::Rectangle<float> b) const;
    void drawToneDisplay (juce::Graphics& g, juce::Rectangle<float> b) const;

    VerbProcessor& processorRef;
    suite::Look knobLook;
    zelui::PanelLook panelLook;
    juce::TooltipWindow tooltipWindow;
    LogoButton logoButton;
    zelui::SettingsPanel settingsPanel;
    zelui::AboutPanel aboutPanel;
    std::array<KnobSlot, numKnobs> knobs;
    suite::Plaque typeSelector;
    // Spectrum analyser, embers, meters, glow and animation clock, in that order.
    VisualiserState visualiser;
    bool rendererChosen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerbEditor)
};

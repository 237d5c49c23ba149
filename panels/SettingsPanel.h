#pragma once

#include "panels/OverlayPanel.h"

class VerbProcessor;

namespace zelui
{

// The SETTINGS card: the window size and whether tooltips show. Every change is
// written into the processor at once, saved to the per-user settings file and
// reported through onSettingsChanged; there is no OK or Cancel.
class SettingsPanel : public OverlayPanel
{
public:
    explicit SettingsPanel (VerbProcessor& processor);
    ~SettingsPanel() override;

    void layoutContent (juce::Rectangle<int> content) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;

    // Reloads both controls from the processor's fields without firing their
    // callbacks, so it never saves and never notifies.
    void refresh();

    std::function<void()> onSettingsChanged;

private:
    void applySettings();

    VerbProcessor* processor;
    juce::ComboBox windowSizeBox;
    juce::ToggleButton showTooltipsToggle;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace zelui

/*
 * Keeps the card's two controls in step with the processor's uiScale and showTooltips fields.
 * refresh rebuilds the size list and sets both controls while the refreshing flag is up. A user's
 * change reaches applySettings through the onChange and onClick hooks. layoutContent places the
 * controls to line up with the label and note that paintContent draws.
 */
#include "panels/SettingsPanel.h"

#include "processor/VerbProcessor.h"
#include "uikit/Theme.h"

namespace zelui
{

namespace
{
    // Window sizes offered, in percent of the editor's design size; the id of each
    // item is its percentage.
    constexpr int standardSizes[] = { 75, 90, 100, 115, 130, 150 };

    juce::String percentText (int percent) { return juce::String (percent) + " %"; }
}

SettingsPanel::SettingsPanel (VerbProcessor& p)
    : OverlayPanel ("SETTINGS", 520, 290),
      processor (&p),
      showTooltipsToggle ("Show tooltips")
{
    addAndMakeVisible (windowSizeBox);
    addAndMakeVisible (showTooltipsToggle);

    windowSizeBox.onChange = [this] { applySettings(); };
    showTooltipsToggle.onClick = [this] { applySettings(); };

    // The hooks are already set, but refresh passes dontSendNotification, so building the panel
    // neither saves nor notifies.
    refresh();
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::refresh()
{
    // applySettings returns early while this is set, so nothing the refresh touches is written
    // back.
    refreshing = true;

    windowSizeBox.clear (juce::dontSendNotification);
    for (const int size : standardSizes)
        windowSizeBox.addItem (percentText (size), size);

    // A scale outside the list (set in the file by hand, or by another version)
    // still shows as its own item rather than as no selection.
    const int current = juce::roundToInt (processor->uiScale * 100.0f);
    // For example, a stored uiScale of 1.2 gives 120, which is not in the list, so "120 %" with id
    // 120 is appended.
    if (windowSizeBox.indexOfItemId (current) < 0)
        windowSizeBox.addItem (percentText (current), current);

    windowSizeBox.setSelectedId (current, juce::dontSendNotification);
    showTooltipsToggle.setToggleState (processor->showTooltips, juce::dontSendNotification);

    refreshing = false;
}

void SettingsPanel::applySettings()
{
    if (refreshing)
        return;

    const int selected = windowSizeBox.getSelectedId();
    // getSelectedId is 0 when nothing is selected, and the old scale then stays; id 115 becomes a
    // scale of 1.15.
    if (selected > 0)
        processor->uiScale = (float) selected * 0.01f;

    processor->showTooltips = showTooltipsToggle.getToggleState();
    processor->saveSettings();

    if (onSettingsChanged)
        onSettingsChanged();
}

void SettingsPanel::layoutContent (juce::Rectangle<int> content)
{
    // The 34-pixel row matches the "Window size" label that paintContent draws. The toggle then
    // ends 82 pixels down, above the note at 96.
    auto row = content.removeFromTop (34);
    windowSizeBox.setBounds (row.removeFromRight (140));
    content.removeFromTop (14);
    showTooltipsToggle.setBounds (content.removeFromTop (34));
}

void SettingsPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    const int x = content.getX();
    const int y = content.getY();
    const int w = content.getWidth();

    g.setColour (theme::textColour);
    g.setFont (makeFont (13.5f, false, 0.0f));
    g.drawText ("Window size", juce::Rectangle<int> (x, y, w, 34).toFloat(), juce::Justification::centredLeft, true);

    g.setColour (theme::frameGrey.brighter (0.5f));
    g.setFont (makeFont (12.5f, false, 0.0f));
    g.drawFittedText ("These settings belong to this computer: they are saved outside your DAW project "
                      "and apply to every instance of T-ORVA.",
                      juce::Rectangle<int> (x, y + 96, w, 60), juce::Justification::topLeft, 6);
}

} // namespace zelui

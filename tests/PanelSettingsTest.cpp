/*
 * Checks the settings panel, which shows a size list and a tooltip switch built from a
 * VerbProcessor's uiScale and showTooltips. The processor reads those values from the settings XML
 * file when it is constructed. Each test writes or removes that file first, then builds a
 * processor, then a panel, and then inspects the child controls. A user change must write both
 * control values into the processor and save the file before onSettingsChanged fires once. refresh
 * only rebuilds the controls from the processor's fields, with no save and no notification.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/SettingsPanel.h"
#include "processor/VerbProcessor.h"
#include "support/ScopedDataFolder.h"

namespace
{

// Each test gets a fresh data folder of its own.
class SettingsPanelTest : public testing::Test
{
protected:
    juce::File settingsFile() const { return dataFolder.settingsFile(); }

    // Puts the two strings into the attributes exactly as given, so a case can supply values such
    // as "1.234" that the size list does not offer.
    void writeSettings (const juce::String& scale, const juce::String& tooltips)
    {
        ASSERT_TRUE (settingsFile().replaceWithText ("<TORVASETTINGS uiScale=\"" + scale + "\" showTooltips=\""
                                                     + tooltips + "\"/>"));
    }

    // juce::parseXML gives null when the file is missing or cannot be parsed, so callers check for
    // null before reading attributes.
    std::unique_ptr<juce::XmlElement> readSettings() const { return juce::parseXML (settingsFile()); }

    // Returns the first direct ComboBox child of the panel; the tests rely on the panel having
    // exactly one.
    static juce::ComboBox& sizeBox (zelui::SettingsPanel& panel)
    {
        auto* box = paneltest::findChild<juce::ComboBox> (panel);
        EXPECT_NE (box, nullptr);
        return *box;
    }

    static juce::ToggleButton& tooltipSwitch (zelui::SettingsPanel& panel)
    {
        auto* toggle = paneltest::findChild<juce::ToggleButton> (panel);
        EXPECT_NE (toggle, nullptr);
        return *toggle;
    }

    // Joins each item's text and id as "text=id", for example "115 %=115", so one comparison
    // covers the labels, the ids and their order.
    static juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return texts;
    }

    ScopedDataFolder dataFolder;
};

// The six fixed sizes, whose ids equal their percentages; a scale outside them is added as a
// seventh item after these.
const juce::StringArray standardItems { "75 %=75", "90 %=90", "100 %=100", "115 %=115", "130 %=130", "150 %=150" };

} // namespace

// Traces file values through to the list: "1.234" becomes the extra item "123 %=123", and "0.5"
// becomes "50 %=50", which is appended after 150 rather than sorted in.
TEST_F (SettingsPanelTest, ItemListFollowsTheScaleReadFromTheFile)
{
    struct Case
    {
        const char* fileScale;
        const char* fileTooltips;
        const char* extraItem; // nullptr: the six sizes only
        int selected;
        bool tooltips;
    };

    const Case cases[] = {
        { nullptr, nullptr, nullptr, 100, true }, // no file: the defaults
        { "1.3", "0", nullptr, 130, false },
        { "0.5", "1", "50 %=50", 50, true },
        { "2.0", "1", "200 %=200", 200, true },
        { "1.234", "0", "123 %=123", 123, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileScale != nullptr ? c.fileScale : "no file");
        // The fixture's folder is shared by every loop pass, so the file is deleted first;
        // otherwise a case would read an earlier case's file.
        settingsFile().deleteFile();
        if (c.fileScale != nullptr)
            writeSettings (c.fileScale, c.fileTooltips);

        // Must be built after the file is written, because the processor reads its settings at
        // construction.
        VerbProcessor processor;
        zelui::SettingsPanel panel (processor);
        int notifications = 0;
        // Counts callbacks so the refresh below can be shown to fire none.
        panel.onSettingsChanged = [&] { ++notifications; };

        auto expected = standardItems;
        if (c.extraItem != nullptr)
            expected.add (c.extraItem);

        auto& box = sizeBox (panel);
        EXPECT_EQ (itemTexts (box), expected);
        EXPECT_EQ (box.getSelectedId(), c.selected);
        EXPECT_EQ (tooltipSwitch (panel).getToggleState(), c.tooltips);

        // A refresh neither saves nor notifies.
        const auto before = settingsFile().loadFileAsString();
        panel.refresh();
        EXPECT_EQ (settingsFile().loadFileAsString(), before);
        // In the no-file case, refresh must not create the file.
        EXPECT_EQ (settingsFile().existsAsFile(), c.fileScale != nullptr);
        EXPECT_EQ (notifications, 0);
    }
}

TEST_F (SettingsPanelTest, RefreshRebuildsTheListFromTheProcessorNotTheFile)
{
    VerbProcessor processor;
    zelui::SettingsPanel panel (processor);
    auto& box = sizeBox (panel);

    // 0.5 is not a standard size, so it adds a seventh item.
    processor.uiScale = 0.5f;
    panel.refresh();
    EXPECT_EQ (box.getNumItems(), 7);

    // 1.15 is a standard size, so the list shrinks back to six: refresh rebuilds the list rather
    // than appending to it.
    processor.uiScale = 1.15f;
    processor.showTooltips = false;
    panel.refresh();
    EXPECT_EQ (itemTexts (box), standardItems);
    EXPECT_EQ (box.getSelectedId(), 115);

    // Another instance writes the file; this one still shows its own values.
    writeSettings ("0.75", "1");
    panel.refresh();
    EXPECT_EQ (box.getSelectedId(), 115);
    EXPECT_FALSE (tooltipSwitch (panel).getToggleState());
}

TEST_F (SettingsPanelTest, ClickingTheSwitchWritesBothValuesSavesAndNotifiesOnce)
{
    writeSettings ("1.234", "1");
    VerbProcessor processor;
    // Confirms the processor loaded the file value, which the panel then rounds to the item 123.
    ASSERT_FLOAT_EQ (processor.uiScale, 1.234f);

    zelui::SettingsPanel panel (processor);
    // The click goes through the window's peer, which exists only once the host is on the desktop.
    paneltest::Host host (panel);
    panel.setVisible (true);
    int notifications = 0;
    float scaleSeenByEditor = 0.0f;
    panel.onSettingsChanged = [&]
    {
        ++notifications;
        // Recorded inside the callback to show that uiScale was already written when the editor
        // was told.
        scaleSeenByEditor = processor.uiScale;
        // Saved before the editor is told.
        const auto saved = readSettings();
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getBoolAttribute ("showTooltips"), processor.showTooltips);
    };

    // The switch row is (250, 283, 460, 34); click on its track at the right.
    host.click ({ 685, 300 });

    EXPECT_EQ (notifications, 1);
    EXPECT_FALSE (processor.showTooltips);
    // The scale goes back through the selected item: 123 x 0.01f, not 1.234.
    EXPECT_EQ (processor.uiScale, 123.0f * 0.01f);
    // The callback saw the rounded scale, so the processor was updated before the notification.
    EXPECT_EQ (scaleSeenByEditor, processor.uiScale);

    const auto xml = readSettings();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TORVASETTINGS");
    // The saved scale is 1.23, the selected item's value, not the 1.234 that was loaded.
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("uiScale"), 1.23f);
    EXPECT_FALSE (xml->getBoolAttribute ("showTooltips", true));

    // A second click turns the switch back on and notifies again.
    host.click ({ 685, 300 });
    EXPECT_EQ (notifications, 2);
    EXPECT_TRUE (processor.showTooltips);

    // A new instance reads what the panel saved.
    VerbProcessor fresh;
    EXPECT_EQ (fresh.uiScale, 1.23f);
    EXPECT_TRUE (fresh.showTooltips);
}

TEST_F (SettingsPanelTest, PickingASizeWritesBothValuesSavesAndNotifiesOnce)
{
    writeSettings ("1.0", "0");
    VerbProcessor processor;
    zelui::SettingsPanel panel (processor);
    int notifications = 0;
    panel.onSettingsChanged = [&] { ++notifications; };

    auto& box = sizeBox (panel);
    // sendNotificationSync runs the panel's change handler before this call returns, so the counts
    // can be checked at once.
    box.setSelectedId (130, juce::sendNotificationSync);

    EXPECT_EQ (notifications, 1);
    EXPECT_EQ (processor.uiScale, 1.3f);
    EXPECT_FALSE (processor.showTooltips);

    VerbProcessor fresh;
    // A new processor reads the saved file, which proves the choice was written to disk.
    EXPECT_EQ (fresh.uiScale, 1.3f);
    EXPECT_FALSE (fresh.showTooltips);

    // With no item selected the scale stays, the switch is still written and saved.
    processor.showTooltips = true; // changed elsewhere; the switch still says off
    // Id 0 clears the selection; the handler still runs, keeps uiScale at 1.3, and copies the
    // switch's off state over the processor's true.
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (notifications, 2);
    EXPECT_EQ (processor.uiScale, 1.3f);
    EXPECT_FALSE (processor.showTooltips);
    // A temporary processor reads the file again, showing the overwritten false was saved.
    EXPECT_FALSE (VerbProcessor().showTooltips);
}

TEST_F (SettingsPanelTest, WithoutListenerAChangeIsStillSaved)
{
    VerbProcessor processor;
    zelui::SettingsPanel panel (processor);
    // Precondition: nothing has been saved yet, so any file afterwards comes from the size change.
    ASSERT_FALSE (settingsFile().existsAsFile());

    sizeBox (panel).setSelectedId (75, juce::sendNotificationSync);

    EXPECT_EQ (processor.uiScale, 0.75f);
    // The change reached the file even though onSettingsChanged was never set.
    EXPECT_EQ (VerbProcessor().uiScale, 0.75f);
}

TEST_F (SettingsPanelTest, ControlsSitInTheContentRows)
{
    VerbProcessor processor;
    zelui::SettingsPanel panel (processor);
    // The expected bounds below hold only for this 960 x 640 panel size.
    panel.setSize (960, 640);

    EXPECT_EQ (sizeBox (panel).getBounds(), juce::Rectangle<int> (570, 235, 140, 34));
    EXPECT_EQ (tooltipSwitch (panel).getBounds(), juce::Rectangle<int> (250, 283, 460, 34));
    EXPECT_EQ (tooltipSwitch (panel).getButtonText(), "Show tooltips");
    // Child order is fixed: the close button comes first and the size list second.
    EXPECT_EQ (panel.getChildComponent (0)->getName(), "CLOSE");
    EXPECT_EQ (panel.getChildComponent (1), &sizeBox (panel));
}

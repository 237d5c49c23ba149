/*
 * Tests the editor's layout, scaling, tooltips, parameter bindings, menu and panels, value texts
 * and renderer choice. Each test gets a new processor and editor from the fixture; Probe reaches
 * the editor's children and state, and HostRecorder logs what the host hears as "begin i", "set i
 * value" and "end i" strings, with i the parameter's index. Tests that need a window, focus, a
 * real pointer or a popup menu first call putOnDesktop and then pump messages until the
 * asynchronous effect shows. Menu results are passed as numbers: 1 opens settings, 2 resets, 3
 * opens about, and 0, 4 and -1 change nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "support/EditorTestSupport.h"
#include "uikit/Theme.h"

using editortest::HostRecorder;
using editortest::mouseAt;
using Probe = VerbEditorProbe;

namespace
{
class EditorTest : public ::testing::Test
{
protected:
    // The preferences are set before the editor is constructed, so it starts at scale 1 with
    // tooltips on whatever an earlier run saved; the layout test's 960 by 640 bounds and unscaled
    // positions depend on this.
    void SetUp() override
    {
        // The settings file of the test run may hold anything other tests saved.
        processor.uiScale = 1.0f;
        processor.showTooltips = true;
        editor = std::make_unique<VerbEditor> (processor);
    }

    void TearDown() override
    {
        // Destroys the editor first, while the processor it was built from still exists.
        editor.reset();
    }

    // Gives the editor a real window, so it has a peer for pointer events, keyboard focus,
    // tooltips, popup menus and a rendering engine.
    void putOnDesktop()
    {
        editor->setTopLeftPosition (100, 100);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true); // the foreground window, as when the user works in it
        // Lets queued messages run so the window is set up before the test continues.
        editortest::pumpMessages (20);
    }

    // Reads the parameter's plain value in its own units, not its 0 to 1 form.
    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void setRaw (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // Goes through the host-notifying path with a normalised value, as host automation would,
        // so the bound controls must follow it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::vector<bool> panelsVisible()
    {
        // Always in the order settings panel, then about panel.
        return { Probe::settingsPanel (*editor).isVisible(), Probe::aboutPanel (*editor).isVisible() };
    }

    VerbProcessor processor;
    std::unique_ptr<VerbEditor> editor;
};
} // namespace

TEST_F (EditorTest, LayoutAndChildOrderAfterConstruction)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
    EXPECT_EQ (Probe::logoButton (*editor).getBounds(), juce::Rectangle<int> (385, 4, 190, 92));
    EXPECT_EQ (Probe::settingsPanel (*editor).getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
    EXPECT_EQ (Probe::aboutPanel (*editor).getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
    EXPECT_EQ (Probe::typeSelector (*editor).getBounds(), juce::Rectangle<int> (258, 106, 444, 32));
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));
    EXPECT_NE (dynamic_cast<zelui::PanelLook*> (&editor->getLookAndFeel()), nullptr);

    // The rows follow the knobs' order, because the loop below matches knobs[i] against
    // expected[i].
    const struct { const char* id; bool big; juce::Rectangle<int> bounds; } expected[] = {
        { "predelay", false, { 46, 520, 56, 56 } },  { "size", false, { 146, 520, 56, 56 } },
        { "early", false, { 246, 520, 56, 56 } },    { "decay", true, { 357, 447, 126, 126 } },
        { "mix", true, { 521, 469, 82, 82 } },       { "lowcut", false, { 645, 520, 56, 56 } },
        { "highcut", false, { 720, 520, 56, 56 } },  { "mod", false, { 795, 520, 56, 56 } },
        { "width", false, { 870, 520, 56, 56 } },
    };

    auto& knobs = Probe::knobs (*editor);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto& slider = knobs[i].slider;
        EXPECT_EQ (knobs[i].paramId, expected[i].id);
        EXPECT_EQ (slider.getBounds(), expected[i].bounds);
        // Only decay and mix are marked big, and their bounds are the larger squares.
        EXPECT_EQ ((bool) slider.getProperties()["big"], expected[i].big);
        EXPECT_NE (dynamic_cast<suite::Look*> (&slider.getLookAndFeel()), nullptr);
        // Bound to its parameter: the slider shows the parameter's value and range.
        auto* parameter = processor.apvts.getParameter (expected[i].id);
        EXPECT_FLOAT_EQ ((float) slider.getValue(), raw (expected[i].id));
        // Comparing with the range's end shows the slider's range comes from the parameter, not
        // from a slider default.
        EXPECT_FLOAT_EQ ((float) slider.getMaximum(), parameter->getNormalisableRange().end);
    }

    // Back to front: nine knobs, selector, logo button, then the children that stay
    // on top of the others: the tooltip window and the two panels.
    std::vector<juce::Component*> order;
    for (auto& knob : knobs)
        order.push_back (&knob.slider);
    order.insert (order.end(), { &Probe::typeSelector (*editor), &Probe::logoButton (*editor),
                                 &Probe::tooltipWindow (*editor), &Probe::settingsPanel (*editor),
                                 &Probe::aboutPanel (*editor) });

    // The count is checked first so the index loop below cannot read past the order vector.
    ASSERT_EQ (editor->getNumChildComponents(), (int) order.size());
    for (int i = 0; i < editor->getNumChildComponents(); ++i)
        EXPECT_EQ (editor->getChildComponent (i), order[(size_t) i]) << "child " << i;
}

// The preference is clamped to between 0.5 and 2.0 for the transform, and NaN falls back to 1.0:
// 0.3 gives 0.5 and 2.5 gives 2.0. The scale is applied only as a transform, so the editor's
// bounds and the selector's bounds stay at their 1.0 values.
TEST_F (EditorTest, ScaleIsClampedAndTheSizeStaysFixed)
{
    const struct { float preference; float scale; } cases[] = {
        { 0.3f, 0.5f }, { 2.5f, 2.0f }, { 1.25f, 1.25f }, { 0.5f, 0.5f }, { 2.0f, 2.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preference);
        processor.uiScale = c.preference;
        editor->applyUiSettings();
        EXPECT_TRUE (editor->getTransform() == juce::AffineTransform::scale (c.scale));
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 640));
        EXPECT_EQ (Probe::typeSelector (*editor).getBounds(), juce::Rectangle<int> (258, 106, 444, 32));
        // The stored preference is left as it was.
        if (! std::isnan (c.preference))
        {
            // Skipped for NaN, which never compares equal to itself.
            EXPECT_EQ (processor.uiScale, c.preference);
        }
    }
}

// The tooltip delay, seen the way a user sees it: the pointer comes to rest on a
// knob, and a second later the tip is showing only when tooltips are on. The
// settings panel's change callback re-applies the preference at once.
TEST_F (EditorTest, TooltipsShowAfterTheirDelayOnlyWhenEnabled)
{
    // Tooltips need a real window and pointer events that come through its peer.
    putOnDesktop();
    auto& tooltip = Probe::tooltipWindow (*editor);
    const auto onKnob = editor->localPointToGlobal (Probe::knobs (*editor)[0].slider.getBounds().getCentre());
    const auto onBackground = editor->localPointToGlobal (juce::Point<int> (480, 300));

    // The pointer is moved on the screen and the move reported through the window,
    // as the windowing system would.
    const auto movePointerTo = [&] (juce::Point<int> screenPosition)
    {
        juce::Desktop::setMousePosition (screenPosition);
        // The screen position is converted into the editor's local coordinates, which is the space
        // the peer expects its events in.
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             editor->getLocalPoint (nullptr, screenPosition).toFloat(), {},
                                             juce::MouseInputSource::defaultPressure, 0.0f,
                                             juce::Time::currentTimeMillis());
    };

    // The pointer rests on the background, then on the knob until the tip shows or
    // the time is up; returns how long it rested on the knob.
    const auto restOnKnob = [&] (int limitMs)
    {
        // Any tip left from an earlier rest is hidden, so only a tip that shows during this rest
        // counts.
        tooltip.hideTip();
        movePointerTo (onBackground);
        // A long pause on the background, so the rest on the knob begins from a pointer that came
        // from elsewhere.
        editortest::pumpMessages (700);
        movePointerTo (onKnob);
        const auto start = juce::Time::getMillisecondCounter();
        editortest::pumpMessagesUntil ([&] { return tooltip.isVisible(); }, limitMs);
        // The time waited, stopped early by the tip showing or cut off at limitMs.
        return (int) (juce::Time::getMillisecondCounter() - start);
    };

    // The generous limit only bounds a hang; the measured delay is used below.
    const auto delayMs = restOnKnob (20000);
    EXPECT_TRUE (tooltip.isVisible());

    // Disabled, the tip stays hidden for twice as long as it took to show.
    processor.showTooltips = false;
    // Called directly, as the settings panel would after a change, so the new preference takes
    // effect.
    Probe::settingsPanel (*editor).onSettingsChanged();
    // Waits at least a second or twice the measured delay: a tip that took 700 ms to show is given
    // 1400 ms to stay hidden.
    restOnKnob (std::max (1000, 2 * delayMs));
    EXPECT_FALSE (tooltip.isVisible());
}

TEST_F (EditorTest, TypeSegmentClickSendsOneGestureAndFollowsAutomation)
{
    auto& selector = Probe::typeSelector (*editor);
    // The segments are 74 pixels wide in a 32-pixel-high selector, so segment i is centred at x =
    // 74i + 37, y = 16; segment 3 is at (259, 16).
    const auto segmentCentre = [] (int i) { return juce::Point<float> (74.0f * (float) i + 37.0f, 16.0f); };

    HostRecorder host (processor);
    selector.mouseDown (mouseAt (selector, segmentCentre (3)));
    // Type is parameter 0, and choice 3 of the six choices 0 to 5 normalises to 3 / 5 = 0.6.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin 0", "set 0 0.6000", "end 0" }));
    EXPECT_EQ (raw ("type"), 3.0f);

    // The segment already selected: still one gesture, with the value unchanged.
    host.events.clear();
    // Clicking the selected segment still sends a full begin, set and end, with the same value.
    selector.mouseDown (mouseAt (selector, segmentCentre (3)));
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin 0", "set 0 0.6000", "end 0" }));

    // Host automation is what the selector shows.
    setRaw ("type", 5.0f);
    // After the host sets choice 5, only segment 5 shows as selected.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (selector.isSelected (i), i == 5) << i;
}

// Each knob is a 270-degree rotary control without a text box, bound to its own
// parameter in both directions: turning it moves that parameter and no other, and
// the host moving the parameter turns it.
TEST_F (EditorTest, KnobsAreRotaryAndBoundToTheirOwnParameters)
{
    // Listed in the knobs' order, since knobs[i] is checked against ids[i].
    const char* const ids[] = { "predelay", "size", "early", "decay", "mix", "lowcut", "highcut", "mod", "width" };
    auto& knobs = Probe::knobs (*editor);
    ASSERT_EQ (knobs.size(), std::size (ids));

    // A snapshot of every ranged parameter's plain value, keyed by ID, to find out which ones a
    // knob moved.
    const auto rawValues = [this]
    {
        std::map<juce::String, float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = raw (ranged->getParameterID().toRawUTF8());
        return values;
    };

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        SCOPED_TRACE (ids[i]);
        auto& slider = knobs[i].slider;
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        const auto rotary = slider.getRotaryParameters();
        EXPECT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
        EXPECT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
        EXPECT_TRUE (rotary.stopAtEnd);

        auto* parameter = processor.apvts.getParameter (ids[i]);
        // Allows a ten-thousandth of the parameter's span for the round trip through the
        // normalised value.
        const auto tolerance = 1.0e-4f * parameter->getNormalisableRange().getRange().getLength();

        const auto before = rawValues();
        // A synchronous notification, so the parameter has changed by the time the next line reads
        // it.
        slider.setValue (slider.proportionOfLengthToValue (0.8), juce::sendNotificationSync);
        auto after = rawValues();
        EXPECT_NE (after[ids[i]], before.at (ids[i]));
        EXPECT_NEAR (after[ids[i]], (float) slider.getValue(), tolerance);
        // The knob's own parameter is restored in the copy, so the map comparison checks only the
        // other parameters.
        after[ids[i]] = before.at (ids[i]);
        EXPECT_EQ (after, before) << "another parameter moved";

        // The opposite direction: a host change to normalised 0.3 must turn the knob.
        parameter->setValueNotifyingHost (0.3f);
        EXPECT_NEAR ((float) slider.getValue(), raw (ids[i]), tolerance);
    }
}

TEST_F (EditorTest, DoubleClickAndAltClickRestoreAKnobsDefault)
{
    for (auto& knob : Probe::knobs (*editor))
    {
        SCOPED_TRACE (knob.paramId);
        auto& slider = knob.slider;
        auto* parameter = processor.apvts.getParameter (knob.paramId);
        // The default is stored normalised, so it is converted to the parameter's own units to
        // compare it with the slider.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        const auto minimum = (float) slider.getMinimum();
        // A default equal to the minimum would make a restore impossible to see.
        ASSERT_NE (minimum, defaultValue);

        slider.setValue (minimum, juce::sendNotificationSync);
        // The last argument is the click count, 2, which makes this a double click.
        slider.mouseDoubleClick (mouseAt (slider, centre, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), defaultValue);

        slider.setValue (minimum, juce::sendNotificationSync);
        slider.mouseDown (mouseAt (slider, centre)); // a plain click changes nothing
        slider.mouseUp (mouseAt (slider, centre));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), minimum);

        const juce::ModifierKeys altClick (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
        // Alt with the left button restores the default on a single click.
        slider.mouseDown (mouseAt (slider, centre, altClick));
        slider.mouseUp (mouseAt (slider, centre, altClick));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), defaultValue);
    }
}

// Three parameters are moved off their defaults first, so the reset has something to change.
TEST_F (EditorTest, ResetSendsTenGesturesInParameterOrder)
{
    setRaw ("type", 4.0f);
    setRaw ("decay", 9.0f);
    setRaw ("mix", 80.0f);

    HostRecorder host (processor);
    // Result 2 is the reset command.
    editor->handleMenuResult (2);

    std::vector<std::string> expected;
    const auto& parameters = processor.getParameters();
    // Ten parameters give thirty expected events, in index order, each value written to four
    // decimals as the recorder writes them.
    ASSERT_EQ (parameters.size(), 10);

    for (int i = 0; i < parameters.size(); ++i)
    {
        expected.push_back ("begin " + std::to_string (i));
        expected.push_back ("set " + std::to_string (i) + " " + juce::String (parameters[i]->getDefaultValue(), 4).toStdString());
        expected.push_back ("end " + std::to_string (i));
    }

    EXPECT_EQ (host.events, expected);
    // Type's default is choice 1, whose text is "HALL", and the selector follows it.
    EXPECT_EQ (raw ("type"), 1.0f);
    EXPECT_EQ (processor.apvts.getParameter ("type")->getCurrentValueAsText(), "HALL");
    EXPECT_TRUE (Probe::typeSelector (*editor).isSelected (1));

    for (auto& knob : Probe::knobs (*editor))
        EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), raw (knob.paramId.toRawUTF8())) << knob.paramId;
    // Knob 3 is decay, whose default of 2.2 s is also shown in the value text cases.
    EXPECT_FLOAT_EQ ((float) Probe::knobs (*editor)[3].slider.getValue(), 2.2f);
}

TEST_F (EditorTest, MenuResultsAndPanelStates)
{
    putOnDesktop();
    auto& settings = Probe::settingsPanel (*editor);
    auto& about = Probe::aboutPanel (*editor);

    HostRecorder host (processor);
    // Result 0, a dismissed menu, opens no panel.
    editor->handleMenuResult (0);
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));

    // "Settings..." shows the preferences as they are now, including a scale that
    // is not in the list.
    processor.uiScale = 1.25f;
    // The scale is changed after construction, so "125 %" shows the panel reads the preference
    // when it opens, not when it was built.
    editor->handleMenuResult (1);
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { true, false }));
    EXPECT_TRUE (settings.hasKeyboardFocus (true));
    for (auto* child : settings.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            EXPECT_EQ (box->getText(), "125 %");
        }
    }

    // Straight from one panel to the other.
    editor->handleMenuResult (3);
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, true }));
    EXPECT_TRUE (about.hasKeyboardFocus (true));
    // The panel shown is moved to the front, as the last child of the editor.
    EXPECT_EQ (editor->getIndexOfChildComponent (&about), editor->getNumChildComponents() - 1);

    // Again on the visible panel: it stays, over the whole editor.
    about.setBounds (10, 10, 20, 20);
    // Showing the panel again keeps it visible and puts its bounds back over the whole editor.
    editor->showPanel (about);
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, true }));
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 960, 640));

    // Escape reaches the focused panel, whose close request hides both.
    about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));

    editor->hideAllPanels();
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));
    editor->handleMenuResult (4);
    // Results 4 and -1 do nothing, and none of these menu results touched a parameter.
    editor->handleMenuResult (-1);
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));
    EXPECT_TRUE (host.events.empty());
}

// A press on the logo opens the menu at once, inside the editor (so the editor's
// look draws it); dismissing it delivers 0, which changes nothing.
TEST_F (EditorTest, LogoPressOpensTheMenuInsideTheEditor)
{
    putOnDesktop();
    auto& logo = Probe::logoButton (*editor);
    const auto childrenBefore = editor->getNumChildComponents();

    HostRecorder host (processor);
    // Roughly the centre of the 190 by 92 logo.
    logo.mouseDown (mouseAt (logo, { 95.0f, 46.0f }));
    // The menu window is added as the editor's last child, which is what lets the editor's look
    // draw it.
    ASSERT_EQ (editor->getNumChildComponents(), childrenBefore + 1);
    auto* menuWindow = editor->getChildComponent (childrenBefore);
    EXPECT_TRUE (menuWindow->isVisible());
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &editor->getLookAndFeel());
    EXPECT_TRUE (editor->getLocalBounds().contains (menuWindow->getBounds()));

    juce::PopupMenu::dismissAllActiveMenus();
    // The menu is dismissed asynchronously, so messages are pumped until its window is removed.
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return editor->getNumChildComponents() == childrenBefore; }));
    EXPECT_EQ (panelsVisible(), (std::vector<bool> { false, false }));
    EXPECT_TRUE (host.events.empty());
}

// The menu as it is shown: its rows in order, read through their accessibility
// handlers (a separator reads "-"), and what choosing each item does, chosen the
// way a click or a screen reader chooses it.
TEST_F (EditorTest, LogoMenuRowsCarryOutTheirCommands)
{
    putOnDesktop();

    const auto childrenWithoutMenu = editor->getNumChildComponents();
    // Relies on the menu window being appended as the last child; its children are the menu's
    // rows.
    const auto openMenuRows = [this]
    {
        const auto childrenBefore = editor->getNumChildComponents();
        editor->showMainMenu();
        EXPECT_EQ (editor->getNumChildComponents(), childrenBefore + 1);
        return editor->getChildComponent (childrenBefore)->getChildren();
    };

    const auto describe = [] (juce::Component* row) -> juce::String
    {
        auto* handler = row->getAccessibilityHandler();
        if (handler == nullptr)
            return "no handler";
        if (handler->getRole() != juce::AccessibilityRole::menuItem)
            return handler->getTitle().isEmpty() ? "-" : handler->getTitle() + " (disabled)";
        return handler->getTitle() + (handler->getCurrentState().isChecked() ? " (ticked)" : "");
    };

    std::vector<juce::String> rows;
    for (auto* row : openMenuRows())
        rows.push_back (describe (row));
    EXPECT_EQ (rows, (std::vector<juce::String> { "Settings...", "-", "Reset all parameters", "-", "About T-ORVA..." }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return editor->getNumChildComponents() == childrenWithoutMenu; }));

    const struct { const char* item; bool settingsShown; bool aboutShown; size_t hostEvents; } choices[] = {
        { "Settings...", true, false, 0 },
        { "Reset all parameters", false, false, 30 }, // begin, set and end for each of the ten
        { "About T-ORVA...", false, true, 0 },
    };

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.item);
        editor->hideAllPanels();
        HostRecorder host (processor);

        juce::AccessibilityHandler* item = nullptr;
        for (auto* row : openMenuRows())
            if (auto* handler = row->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == choice.item)
                item = handler;
        ASSERT_NE (item, nullptr);

        // Chooses the item through its accessibility press action, the path a screen reader uses.
        EXPECT_TRUE (item->getActions().invoke (juce::AccessibilityActionType::press));
        const std::vector<bool> expectedPanels { choice.settingsShown, choice.aboutShown };
        // The command may run asynchronously after the menu closes, so messages are pumped until
        // the expected state or the time limit; the checks below then require exact equality.
        editortest::pumpMessagesUntil ([&] { return panelsVisible() == expectedPanels && host.events.size() >= choice.hostEvents; });
        EXPECT_EQ (panelsVisible(), expectedPanels);
        EXPECT_EQ (host.events.size(), choice.hostEvents);
    }
}

TEST_F (EditorTest, LogoHoverTurnsTheCaretRed)
{
    auto& logo = Probe::logoButton (*editor);
    const auto caretColour = [&]
    {
        juce::Image image (juce::Image::ARGB, 960, 640, true);
        juce::Graphics g (image);
        editor->paint (g);
        // Samples one pixel that the test reads as the caret's colour.
        return image.getPixelAt (480, 94);
    };

    const auto grey = caretColour();
    logo.mouseEnter (mouseAt (logo, { 10.0f, 10.0f }));
    EXPECT_TRUE (logo.hovered);
    EXPECT_EQ (caretColour(), theme::accentRed);
    logo.mouseExit (mouseAt (logo, { 10.0f, 10.0f }));
    EXPECT_FALSE (logo.hovered);
    EXPECT_EQ (caretColour(), grey);
    // Without hover the caret is the frame grey brightened by 0.3, and the colour comes back
    // exactly after the pointer leaves.
    EXPECT_EQ (grey, theme::frameGrey.brighter (0.3f));
}

TEST_F (EditorTest, KnobValueTexts)
{
    // The cases fix the rounding: halves go to the even neighbour (0.5 ms gives 0, 1.5 gives 2,
    // 12.5 s gives 12, 59.5 % and 60.5 % both give 60). Decay has one decimal below 10 s and whole
    // seconds from 10 s, so 9.96 reads "10.0 s". Frequencies are compared with formatFrequency's
    // own output.
    const struct { const char* id; float value; juce::String text; } cases[] = {
        { "predelay", 12.0f, "12 ms" },  { "predelay", 0.5f, "0 ms" },   { "predelay", 1.5f, "2 ms" },
        { "decay", 2.2f, "2.2 s" },      { "decay", 9.96f, "10.0 s" },  { "decay", 10.0f, "10 s" },
        { "decay", 12.6f, "13 s" },      { "decay", 12.5f, "12 s" },    { "size", 59.5f, "60 %" },
        { "size", 60.5f, "60 %" },       { "mix", 30.0f, "30 %" },      { "early", 0.0f, "0 %" },
        { "mod", 100.0f, "100 %" },      { "width", 49.5f, "50 %" },
        { "lowcut", 120.0f, formatFrequency (120.0f) }, { "lowcut", 999.6f, formatFrequency (999.6f) },
        { "highcut", 9000.0f, formatFrequency (9000.0f) }, { "highcut", 12000.0f, formatFrequency (12000.0f) },
    };

    for (const auto& c : cases)
    {
        // Writes the plain value straight into the parameter's atomic without notifying anyone,
        // because formatKnobValue reads only that value.
        processor.apvts.getRawParameterValue (c.id)->store (c.value);
        EXPECT_EQ (editor->formatKnobValue (c.id), c.text) << c.id << " " << c.value;
    }

    EXPECT_EQ (formatFrequency (9000.0f), "9.00 kHz");
    // An unknown ID formats as "0 %".
    EXPECT_EQ (editor->formatKnobValue ("nonsense"), "0 %");
}

TEST_F (EditorTest, RendererIsChosenOnceTheEditorHasAWindow)
{
    // Before the editor has a window the timer tick only advances the animation, by one 1/30 s
    // step (0.033333335 as a float), and no renderer is chosen.
    editor->timerCallback();
    EXPECT_FALSE (Probe::rendererChosen (*editor));
    EXPECT_DOUBLE_EQ (Probe::visualiser (*editor).animationTime, 0.033333335f);

    putOnDesktop();
    EXPECT_TRUE (Probe::rendererChosen (*editor));
    auto* peer = editor->getPeer();
    const auto engines = peer->getAvailableRenderingEngines();
    ASSERT_FALSE (engines.isEmpty());
    // The engine picked once the window exists is never one whose name contains "Direct2D".
    EXPECT_FALSE (engines[peer->getCurrentRenderingEngine()].contains ("Direct2D"));
}

/*
 * Checks the PanelLook look-and-feel against fixed expectations: a colour table keyed by JUCE
 * colour ids, popup-menu item sizes and fonts, and pixels sampled from drawn buttons, a toggle
 * switch and menu rows. Each test builds its own look. Some tests call its drawing methods
 * straight into an image. Others attach the look to a component, render it through
 * paneltest::render and detach it afterwards. The pixel positions used assume the stated component
 * sizes, such as a 110 x 28 button or a 200 x 32 menu row.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/PanelLook.h"
#include "uikit/Theme.h"

TEST (PanelLook, ColourTable)
{
    zelui::PanelLook look;
    // Each id is paired with an exact ARGB word. Comparing getARGB() checks the alpha byte too, so
    // the entries that are not fully opaque must match to the bit.
    const std::pair<int, juce::uint32> table[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff000000 },
        { juce::TextButton::buttonColourId, 0xff1c1c1f },
        { juce::TextButton::textColourOffId, 0xffececec },
        { juce::TextButton::textColourOnId, 0xffececec },
        { juce::ComboBox::backgroundColourId, 0xff0b0b0d },
        { juce::ComboBox::outlineColourId, 0xff3a3a3e },
        { juce::ComboBox::textColourId, 0xffececec },
        { juce::ComboBox::arrowColourId, 0xffe8101c },
        { juce::ComboBox::focusedOutlineColourId, 0xffe8101c },
        { juce::PopupMenu::backgroundColourId, 0xf2111113 },
        { juce::PopupMenu::textColourId, 0xffececec },
        { juce::PopupMenu::headerTextColourId, 0xff9b9b9d },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff8a0c15 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::TooltipWindow::backgroundColourId, 0xf0101012 },
        { juce::TooltipWindow::textColourId, 0xffececec },
        { juce::TooltipWindow::outlineColourId, 0xff3a3a3e },
    };

    // A failure prints the colour id in hex, the form in which JUCE declares these ids.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;
}

TEST (PanelLook, SizesAndFonts)
{
    zelui::PanelLook look;
    int w = -1, h = -1;

    // A separator measures 10 x 12 whatever its text and whatever standard height is passed in (99
    // here).
    look.getIdealPopupMenuItemSize ("Reset all parameters", true, 99, w, h);
    EXPECT_EQ (w, 10);
    EXPECT_EQ (h, 12);

    // Items are measured in the row font, 13 bold, whatever the menu's standard height.
    for (const juce::String text : { "Reset all parameters", "About T-ORVA", "W" })
    {
        // The width is the text's width in the row font, truncated to int, plus 64 pixels of
        // padding. The height stays 32 even though the standard height passed in is 99.
        look.getIdealPopupMenuItemSize (text, false, 99, w, h);
        EXPECT_EQ (w, (int) juce::GlyphArrangement::getStringWidth (makeFont (13.0f, true, 0.1f), text) + 64);
        EXPECT_GT (w, 64);
        EXPECT_EQ (h, 32);
    }

    // With no text only the 64-pixel padding remains. The height is 32 again, here with a standard
    // height of 20.
    look.getIdealPopupMenuItemSize ({}, false, 20, w, h);
    EXPECT_EQ (w, 64);
    EXPECT_EQ (h, 32);

    EXPECT_EQ (look.getPopupMenuBorderSize(), 6);

    juce::TextButton button;
    juce::ComboBox box;
    // The height argument of 200 does not change the button font, which stays at 12 bold with 0.12
    // kerning.
    const auto buttonFont = look.getTextButtonFont (button, 200);
    EXPECT_FLOAT_EQ (buttonFont.getHeight(), 12.0f);
    EXPECT_TRUE (buttonFont.isBold());
    EXPECT_FLOAT_EQ (buttonFont.getExtraKerningFactor(), 0.12f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 13.0f);
    EXPECT_FALSE (look.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
}

namespace
{
    // The colour at the middle of a text button with no text, drawn in a state.
    juce::Colour buttonBody (zelui::PanelLook& look, juce::Button::ButtonState state, bool enabled,
                             juce::Image* keep = nullptr)
    {
        juce::Component parent;
        juce::TextButton button;
        button.setLookAndFeel (&look);
        parent.setSize (110, 28);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 110, 28);
        button.setEnabled (enabled);
        button.setState (state);

        // The look is detached before returning, so the button drops its pointer to a look that
        // the caller owns.
        const auto image = paneltest::render (button);
        button.setLookAndFeel (nullptr);
        if (keep != nullptr)
            *keep = image;
        // The point (55, 14) is the centre of the 110 x 28 button. This keeps the sample away from
        // the outline.
        return image.getPixelAt (55, 14);
    }
}

TEST (PanelLook, ButtonShadingFollowsState)
{
    zelui::PanelLook look;
    juce::Image normalImage;
    const auto normal = buttonBody (look, juce::Button::buttonNormal, true, &normalImage);
    const auto hovered = buttonBody (look, juce::Button::buttonOver, true);
    const auto pressed = buttonBody (look, juce::Button::buttonDown, true);
    const auto disabled = buttonBody (look, juce::Button::buttonNormal, false);

    // The body sits between the two plain body colours, opaque.
    EXPECT_EQ (normal.getAlpha(), 255);
    EXPECT_GE (normal.getRed(), 0x13);
    EXPECT_LE (normal.getRed(), 0x22);

    // A colour counts as brighter only when it is strictly higher in all three channels.
    auto brighter = [] (juce::Colour a, juce::Colour b)
    { return a.getRed() > b.getRed() && a.getGreen() > b.getGreen() && a.getBlue() > b.getBlue(); };

    EXPECT_TRUE (brighter (hovered, normal));
    EXPECT_TRUE (brighter (normal, pressed));

    // Disabled: the normal body under a 0x73000000 veil.
    EXPECT_NEAR (disabled.getRed(), normal.getRed() * (255 - 0x73) / 255.0, 1.0);
    // The veil's opacity is 0x73, so 255 - 0x73 = 140 of each channel remains. For example, a
    // normal red of 28 gives 28 * 140 / 255 ≈ 15.4, allowed ±1 for rounding.
    EXPECT_NEAR (disabled.getBlue(), normal.getBlue() * (255 - 0x73) / 255.0, 1.0);

    // Outline is metal grey, far brighter than the body at the top edge.
    EXPECT_GT (normalImage.getPixelAt (55, 0).getBrightness(), normal.getBrightness() + 0.2f);
}

// The two calls pass different colours and different hover flags but are both pressed. Identical
// pixels therefore show that neither the colour argument nor hover changes a pressed background.
TEST (PanelLook, PressedTakesPrecedenceOverHover)
{
    zelui::PanelLook look;
    juce::Image pressedAndHovered (juce::Image::ARGB, 110, 28, true);
    juce::Image pressedOnly (juce::Image::ARGB, 110, 28, true);
    juce::TextButton button;
    button.setSize (110, 28);

    {
        // Each Graphics object is scoped, so its drawing is complete before the images are
        // compared.
        juce::Graphics g (pressedAndHovered);
        look.drawButtonBackground (g, button, juce::Colours::green, true, true);
    }
    {
        juce::Graphics g (pressedOnly);
        look.drawButtonBackground (g, button, juce::Colours::blue, false, true);
    }

    // ASSERT stops at the first differing pixel instead of reporting thousands.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ (pressedAndHovered.getPixelAt (x, y), pressedOnly.getPixelAt (x, y)) << x << ", " << y;
}

TEST (PanelLook, SwitchShowsItsState)
{
    zelui::PanelLook look;
    juce::ToggleButton toggle ("Show tooltips");
    toggle.setLookAndFeel (&look);
    toggle.setSize (460, 34);

    // Track (416, 7, 40, 20); knob centre (445, 17) when on, (427, 17) when off.
    toggle.setToggleState (true, juce::dontSendNotification);
    auto image = paneltest::render (toggle);
    // When on, the white knob sits at the right end of the track.
    EXPECT_EQ (image.getPixelAt (445, 17), juce::Colours::white);
    EXPECT_GT (image.getPixelAt (424, 17).getRed(), 180); // red track left of the knob

    toggle.setToggleState (false, juce::dontSendNotification);
    image = paneltest::render (toggle);
    // When off, the knob moves left and takes the label grey, and the right end of the track shows
    // the dark track colour.
    EXPECT_EQ (image.getPixelAt (427, 17), theme::labelGrey);
    EXPECT_EQ (image.getPixelAt (445, 17), juce::Colour (0xff26262a));

    // The look is detached before the toggle and the look go out of scope.
    toggle.setLookAndFeel (nullptr);
}

TEST (PanelLook, MenuRowsByState)
{
    zelui::PanelLook look;

    // Each row passes isTicked true and no submenu, with a shortcut text. Any tick that appeared
    // would therefore show up in these images.
    auto row = [&] (bool active, bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 200, 32, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, { 0, 0, 200, 32 }, false, active, highlighted, true, false,
                                "Reset all parameters", "Ctrl+R", nullptr, nullptr);
        return image;
    };

    // A pixel counts as reddish when it is visible and its red exceeds its green by more than 40.
    auto countReddish = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += (c.getAlpha() > 0 && c.getRed() > c.getGreen() + 40) ? 1 : 0;
            }
        return n;
    };

    // Highlighted and active: a red bar 3 wide centred on x = 8, rows 7 to 24.
    const auto hot = row (true, true);
    EXPECT_EQ (hot.getPixelAt (8, 16), theme::accentRed);
    EXPECT_GT (countReddish (hot), 0);

    // Inactive rows get no highlight when hovered, and no tick is drawn either way.
    EXPECT_EQ (countReddish (row (false, true)), 0);
    // An active row that is not highlighted must show no red, even though it is drawn ticked.
    EXPECT_EQ (countReddish (row (true, false)), 0);
    // The inactive hovered row still draws something, so its missing red is not just an empty
    // image.
    EXPECT_TRUE (paneltest::hasContent (row (false, true)));

    // A separator is a glow line across the middle and nothing else.
    juce::Image separator (juce::Image::ARGB, 200, 12, true);
    {
        juce::Graphics g (separator);
        // The separator flag wins over the active and highlighted flags and over the text passed.
        look.drawPopupMenuItem (g, { 0, 0, 200, 12 }, true, true, true, false, false, "ignored", {}, nullptr, nullptr);
    }
    // The pixel at the centre has alpha, four rows above it stays clear, and so does the left end,
    // so the line is short of the full width.
    EXPECT_GT (separator.getPixelAt (100, 6).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (100, 2).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (5, 6).getAlpha(), 0);
}

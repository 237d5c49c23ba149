/*
 * Gives the panels' buttons, toggles, combo boxes, popup menus and tooltips their dark,
 * metal-edged style. The constructor sets colour ids that the framework reads where it still draws
 * by itself. The overrides draw button faces, the toggle switch, the menu background and menu rows
 * with theme colours directly. Rows are drawn and measured with the same font, so the ideal width
 * matches the text that is drawn.
 */
#include "panels/PanelLook.h"

#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

namespace zelui
{

namespace
{
    // Menu rows are drawn and measured in this font; getPopupMenuFont only serves
    // the framework's own menu drawing (section headers).
    juce::Font menuItemFont() { return makeFont (13.0f, true, 0.1f); }
}

PanelLook::PanelLook()
{
    // These ids only matter where something reads them by id; the overrides below use fixed and
    // theme colours.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c1c1f));
    setColour (juce::TextButton::textColourOffId, theme::textColour);
    setColour (juce::TextButton::textColourOnId, theme::textColour);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0b0b0d));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3a3a3e));
    setColour (juce::ComboBox::textColourId, theme::textColour);
    setColour (juce::ComboBox::arrowColourId, theme::accentRed);
    setColour (juce::ComboBox::focusedOutlineColourId, theme::accentRed);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf2111113));
    setColour (juce::PopupMenu::textColourId, theme::textColour);
    setColour (juce::PopupMenu::headerTextColourId, theme::labelGrey);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff8a0c15));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xf0101012));
    setColour (juce::TooltipWindow::textColourId, theme::textColour);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff3a3a3e));
}

void PanelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool highlighted, bool down)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The half-pixel inset puts the one-pixel outline on pixel centres: a 110 by 28 button gives
    // (0.5, 0.5, 109, 27). The size is clamped at zero for tiny buttons.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    auto top = juce::Colour (0xff222226);
    auto bottom = juce::Colour (0xff131315);

    // Pressed wins over highlighted, so a button held under the mouse is darkened rather than
    // brightened.
    if (down)
    {
        top = top.darker (0.25f);
        bottom = bottom.darker (0.25f);
    }
    else if (highlighted)
    {
        top = top.brighter (0.15f);
        bottom = bottom.brighter (0.1f);
    }

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.5f, bottom, 0.0f, 0.5f + r.getHeight(), false));
    g.fillRoundedRectangle (r, 4.0f);

    drawMetalOutline (g, r, 4.0f, 1.0f);

    // The colour argument is unused. A disabled button gets a 45% black wash over its face and
    // outline, drawn last.
    if (! button.isEnabled())
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (r, 4.0f);
    }
}

juce::Font PanelLook::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (12.0f, true, 0.12f);
}

void PanelLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    g.setColour (highlighted ? juce::Colours::white : theme::textColour);
    g.setFont (makeFont (13.5f, false, 0.0f));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, juce::jmax (0.0f, w - 56.0f), h),
                juce::Justification::centredLeft, true);

    // The label leaves 56 pixels on the right for a 40 by 20 pill track, placed 4 pixels from the
    // right edge and centred vertically.
    const juce::Rectangle<float> track (w - 44.0f, h / 2.0f - 10.0f, 40.0f, 20.0f);
    const bool on = button.getToggleState();

    g.setColour (on ? theme::accentRed.withAlpha (0.9f) : juce::Colour (0xff26262a));
    g.fillRoundedRectangle (track, 10.0f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (track, 10.0f, 1.0f);

    g.setColour (on ? juce::Colours::white : theme::labelGrey);
    // The 14-pixel knob spans 4 to 18 across the track when off and 22 to 36 when on, 4 pixels
    // from either end.
    g.fillEllipse (track.getX() + (on ? 22.0f : 4.0f), track.getY() + 3.0f, 14.0f, 14.0f);
}

juce::Font PanelLook::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (13.0f, false, 0.0f);
}

void PanelLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfa1a1a1d), 0.0f, 0.0f,
                                             juce::Colour (0xfa0b0b0c), 0.0f, h, false));
    g.fillRoundedRectangle (r, 7.0f);

    drawMetalOutline (g, r, 7.0f, 1.2f);

    // The red line runs along the top edge, from full accent at x = 12 fading to transparent at w
    // - 12.
    g.setGradientFill (juce::ColourGradient (theme::accentRed, 12.0f, 0.0f,
                                             theme::accentRed.withAlpha (0.0f), w - 12.0f, 0.0f, false));
    g.fillRect (12.0f, 1.0f, w - 24.0f, 1.5f);
}

void PanelLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                   bool isSeparator, bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                   const juce::String& text, const juce::String&,
                                   const juce::Drawable*, const juce::Colour*)
{
    // A separator is only a glow line across the middle of its row, inset 14, and draws no text.
    if (isSeparator)
    {
        drawGlowLine (g, (float) (area.getX() + 14), (float) (area.getRight() - 14),
                      (float) (area.getY() + area.getHeight() / 2), 0.5f);
        return;
    }

    const auto r = juce::Rectangle<int> (area.getX() + 4, area.getY() + 1,
                                         juce::jmax (0, area.getWidth() - 8),
                                         juce::jmax (0, area.getHeight() - 2)).toFloat();

    juce::Colour textColour;

    // Highlighting is shown only on active rows; a highlighted disabled row looks like any other
    // disabled row.
    if (isHighlighted && isActive)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a0710), r.getX(), 0.0f,
                                                 juce::Colour (0x00200306), r.getRight(), 0.0f, false));
        g.fillRoundedRectangle (r, 4.0f);

        g.setColour (theme::accentRed);
        // The accent bar keeps 6 pixels clear at top and bottom: a 32-pixel row gives a 30-pixel r
        // and an 18-pixel bar.
        g.fillRoundedRectangle (juce::Rectangle<float> (r.getX() + 2.5f, r.getY() + 6.0f, 3.0f, r.getHeight() - 12.0f),
                                1.5f);
        textColour = juce::Colours::white;
    }
    else
    {
        textColour = isActive ? theme::textColour : theme::frameGrey;
    }

    g.setColour (textColour);
    g.setFont (menuItemFont());

    // Text starts 22 pixels into the row and keeps 12 free on the right for the submenu mark: a
    // 200-wide area gives r = 192 and textW = 158.
    const float textW = juce::jmax (0.0f, juce::jmax (0.0f, r.getWidth() - 22.0f) - 12.0f);
    g.drawText (text, juce::Rectangle<float> (r.getX() + 22.0f, r.getY(), textW, r.getHeight()),
                juce::Justification::centredLeft, true);

    // The submenu mark is right-aligned 10 pixels inside the row.
    if (hasSubMenu)
        g.drawText (">", juce::Rectangle<float> (r.getX(), r.getY(), juce::jmax (0.0f, r.getWidth() - 10.0f), r.getHeight()),
                    juce::Justification::centredRight, true);
}

juce::Font PanelLook::getPopupMenuFont()
{
    return makeFont (14.0f, false, 0.0f);
}

void PanelLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                           int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator row is 12 high, enough for its centred glow line.
        idealWidth = 10;
        idealHeight = 12;
        return;
    }

    // The 64 extra pixels cover the row's 8 pixels of side inset, its 22-pixel indent and its
    // 12-pixel right reserve, with room left over. Every row is 32 high, whatever the font.
    idealWidth = (int) juce::GlyphArrangement::getStringWidth (menuItemFont(), text) + 64;
    idealHeight = 32;
}

int PanelLook::getPopupMenuBorderSize()
{
    // Items sit 6 pixels inside the menu, clear of the 7-pixel rounded corners and the red top
    // line.
    return 6;
}

} // namespace zelui

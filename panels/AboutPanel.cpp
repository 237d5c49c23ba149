/*
 * Paints the body of the ABOUT card as a fixed stack of rows cut from the top of the content
 * rectangle: the emblem, the version line, a glowing divider, the description, and then the small
 * print in whatever height is left. The base panel sizes the card at most 500 by 450 and calls
 * paintContent at the end of each of its paints, so everything here lands on top of the card.
 */
#include "panels/AboutPanel.h"

#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

namespace zelui
{

namespace
{
    const char* const versionLine = "Algorithmic reverb  -  version 1.0.0";
    const char* const description =
        "Six reverb types, pre-delay, size, early reflections, tone filters, modulation and width. Made by Quib.";

    juce::String smallPrint()
    {
        return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 Quib. All rights reserved.\n"
                                                     "VST is a registered trademark of Steinberg Media Technologies GmbH"));
    }
}

AboutPanel::AboutPanel()
    : OverlayPanel ("ABOUT", 500, 450)
{
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    const int x = content.getX();
    const int y = content.getY();
    const int w = content.getWidth();

    // The emblem is placed from the content's top edge alone and reaches 6.5 pixels
    // above it, over the card's divider.
    drawHeaderEmblem (g, juce::Rectangle<float> ((float) (x + w / 2 - 125), (float) (y + 54) - 60.5f, 250.0f, 121.0f),
                      0.45f);

    auto area = content;
    // The first 112 pixels belong to the emblem, whose box ends at y + 114.5 and so slightly
    // overlaps the version row.
    area.removeFromTop (112);

    const auto versionRow = area.removeFromTop (22);
    g.setColour (theme::labelGrey);
    g.setFont (makeFont (13.0f, false, 0.0f));
    g.drawFittedText (versionLine, versionRow, juce::Justification::centred, 6);

    // The divider sits at the top of what is left after a 38-pixel gap, inset 30 from each side of
    // the content.
    area.removeFromTop (38);
    drawGlowLine (g, (float) (x + 30), (float) (x + w - 30), (float) area.getY(), 0.5f);
    area.removeFromTop (14);

    const auto descriptionRow = area.removeFromTop (44);
    g.setColour (theme::labelGrey);
    g.setFont (makeFont (12.5f, false, 0.0f));
    g.drawFittedText (description, descriptionRow, juce::Justification::centred, 6);

    area.removeFromTop (6);

    g.setColour (theme::frameGrey.brighter (0.4f));
    g.setFont (makeFont (11.0f, false, 0.0f));
    // The small print takes all the remaining height: at the full 322-pixel content height the
    // rows above use 236, leaving 86.
    g.drawFittedText (smallPrint(), area, juce::Justification::centredTop, 6);
}

} // namespace zelui

/*
 * Handles the segmented selector's hit testing, hover tracking and painting. segmentAt maps a
 * mouse x to a segment index. Moves update hoverIndex and repaint only when it changes, and clicks
 * pass the index to onSelect. paint draws the plate, then styles each segment from isSelected and
 * hoverIndex, so a selection shows only once isSelected reports it.
 */
#include "uikit/Plaque.h"

#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

namespace suite
{
    int Plaque::segmentAt (float x) const
    {
        // The hit grid divides the full width; anything left of it is the first
        // segment, anything at or right of the last boundary the last one.
        const int m = juce::jmax (items.size(), 1);
        // Worked: a width of 300 with 3 items gives segments 100 wide, so x = 150 gives position
        // 1.5 and index 1.
        const float position = x / ((float) getWidth() / (float) m);

        // The negated test also catches NaN, which a zero width gives from 0 / 0, and sends it to
        // the first segment.
        if (! (position >= 0.0f))
            return 0;

        if (position >= (float) m)
            return m - 1;

        return (int) position;
    }

    void Plaque::mouseMove (const juce::MouseEvent& e)
    {
        const int index = segmentAt (e.position.x);

        if (index != hoverIndex)
        {
            hoverIndex = index;
            repaint();
        }
    }

    void Plaque::mouseExit (const juce::MouseEvent&)
    {
        hoverIndex = -1;
        repaint();
    }

    void Plaque::mouseDown (const juce::MouseEvent& e)
    {
        if (onSelect)
            onSelect (segmentAt (e.position.x));

        // Repaints after any click so that paint asks isSelected again and shows whatever onSelect
        // changed.
        repaint();
    }

    void Plaque::paint (juce::Graphics& g)
    {
        const int n = items.size();
        // The plate is inset one pixel on each side; its shadow is drawn 2 pixels lower so it
        // shows under the bottom edge.
        const float w = (float) juce::jmax (getWidth() - 2, 0);
        const float h = (float) juce::jmax (getHeight() - 2, 0);
        const float segW = w / (float) juce::jmax (n, 1);

        g.setColour (juce::Colour (0x99000000));
        g.fillRoundedRectangle (1.0f, 3.0f, w, h, 6.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1c), 0.0f, 1.0f,
                                                 juce::Colour (0xff070707), 0.0f, h + 1.0f, false));
        g.fillRoundedRectangle (1.0f, 1.0f, w, h, 6.0f);

        drawMetalOutline (g, { 1.0f, 1.0f, w, h }, 6.0f, 1.3f);

        const auto font = makeFont (12.5f, true, 0.08f);

        for (int i = 0; i < n; ++i)
        {
            const float x = 1.0f + (float) i * segW;
            const juce::Rectangle<float> segment (x, 1.0f, segW, h);
            const juce::Rectangle<float> inner (x + 3.0f, 4.5f, juce::jmax (segW - 6.0f, 0.0f), juce::jmax (h - 7.0f, 0.0f));

            const bool selected = isSelected ? isSelected (i) : false;
            // previousSelected lets a segment drop its left divider when the segment before it is
            // selected, so no line touches a selected segment's right edge.
            const bool previousSelected = (i >= 1 && isSelected) ? isSelected (i - 1) : false;
            juce::Colour labelColour;

            if (selected)
            {
                g.setColour (theme::accentRed.withAlpha ((juce::uint8) 64));
                g.fillRoundedRectangle (inner.expanded (2.5f), 5.0f);

                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe01422), 0.0f, 4.5f,
                                                         juce::Colour (0xff7a0409), 0.0f, 4.5f + inner.getHeight(), false));
                g.fillRoundedRectangle (inner, 4.0f);

                g.setColour (juce::Colour ((juce::uint8) 255, (juce::uint8) 138, (juce::uint8) 144, (juce::uint8) 153));
                g.drawHorizontalLine (6, inner.getX() + 4.0f, inner.getRight() - 4.0f);

                labelColour = juce::Colours::white;
            }
            else
            {
                // Dividers separate unselected neighbours only.
                if (i >= 1 && ! previousSelected)
                {
                    g.setColour (juce::Colour (0x14ffffff));
                    g.drawVerticalLine (juce::roundToInt (x), 8.0f, h - 6.0f);
                }

                if (i == hoverIndex)
                {
                    g.setColour (juce::Colour (0x0fffffff));
                    g.fillRoundedRectangle (inner, 4.0f);
                }

                // Unselected labels brighten from grey to the text colour under the mouse;
                // selected labels stay white.
                labelColour = i == hoverIndex ? theme::textColour : theme::labelGrey;
            }

            g.setColour (labelColour);
            g.setFont (font);
            g.drawText (items[i], segment, juce::Justification::centred, true);
        }
    }
}

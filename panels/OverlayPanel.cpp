/*
 * Lays out and draws the modal card that every panel shares, and routes all ways of leaving it to
 * onClose. The card's size comes from the component's own size and the two maxima given at
 * construction. resized() places CLOSE and then hands the content rectangle to layoutContent.
 * paint() draws the dimmed backdrop, shadow, card, title row and divider before paintContent, so
 * subclasses only fill the content rectangle.
 */
#include "panels/OverlayPanel.h"

#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

namespace zelui
{

OverlayPanel::OverlayPanel (juce::String titleText, int maxCardWidth, int maxCardHeight)
    : title (std::move (titleText)),
      maxWidth (maxCardWidth),
      maxHeight (maxCardHeight),
      closeButton ("CLOSE")
{
    addAndMakeVisible (closeButton);
    // onClose is read at click time, so the owner may set it after construction.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // Starts hidden; since the panel never hides itself, its owner shows and hides it.
    setVisible (false);
    // Stays in front of the parent's ordinary children, and can hold the keyboard
    // focus that its owner grabs for it so Escape arrives here.
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
}

OverlayPanel::~OverlayPanel() = default;

juce::Rectangle<int> OverlayPanel::getCardBounds() const
{
    // The card keeps a 20-pixel margin on each side and is capped at the maxima: an 800 by 600
    // panel with maxima 500 by 450 gives a 500 by 450 card at (150, 75).
    const int cardW = juce::jmin (getWidth() - 40, maxWidth);
    const int cardH = juce::jmin (getHeight() - 40, maxHeight);
    return { (getWidth() - cardW) / 2, (getHeight() - cardH) / 2, cardW, cardH };
}

juce::Rectangle<int> OverlayPanel::getContentBounds() const
{
    // The card less 30 each side and 22 top and bottom, then less the 38-pixel
    // title area above and the 46-pixel button strip below, never negative.
    const auto card = getCardBounds();
    const int innerH = juce::jmax (0, card.getHeight() - 44);
    // For a 450-pixel card: 450 - 44 = 406, 406 - 38 = 368, 368 - 46 = 322 pixels of content,
    // starting 60 below the card's top.
    const int height = juce::jmax (0, juce::jmax (0, innerH - 38) - 46);
    return { card.getX() + 30, card.getY() + 60, juce::jmax (0, card.getWidth() - 60), height };
}

void OverlayPanel::resized()
{
    const auto card = getCardBounds();
    // CLOSE is 110 by 28, centred, with its top 44 above the card's bottom, so it ends 16 pixels
    // above that edge.
    closeButton.setBounds (card.getX() + card.getWidth() / 2 - 55, card.getY() + card.getHeight() - 44, 110, 28);
    layoutContent (getContentBounds());
}

void OverlayPanel::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    const auto cardF = card.toFloat();

    g.fillAll (juce::Colour (0xdb050506));

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow reaches 5 pixels past each side, 1 above and 9 below the card, so it falls mostly
    // downward.
    g.fillRoundedRectangle (juce::Rectangle<int> (card.getX() - 5, card.getY() - 1,
                                                  juce::jmax (0, card.getWidth() + 10),
                                                  juce::jmax (0, card.getHeight() + 10)).toFloat(),
                            11.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff17171a), 0.0f, (float) card.getY(),
                                             juce::Colour (0xff09090a), 0.0f, (float) card.getBottom(), false));
    g.fillRoundedRectangle (cardF, 8.0f);

    drawMetalOutline (g, cardF, 8.0f, 1.2f);

    // The title row uses the content's side insets, is 24 high, and shrinks with a card shorter
    // than 68 pixels.
    const juce::Rectangle<int> row (card.getX() + 30, card.getY() + 22,
                                    juce::jmax (0, card.getWidth() - 60),
                                    juce::jmin (24, juce::jmax (0, card.getHeight() - 44)));

    const int barW = juce::jmin (3, row.getWidth());
    g.setColour (theme::accentRed);
    g.fillRoundedRectangle (juce::Rectangle<int> (row.getX(), row.getCentreY() - 8, barW, 16).toFloat(), 1.5f);

    // The bar and the gap are clamped to the row width, so the text never starts past the row's
    // right edge.
    const int gap = juce::jmin (11, row.getWidth() - barW);
    const int textX = row.getX() + barW + gap;
    g.setColour (theme::textColour);
    g.setFont (makeFont (15.0f, true, 0.16f));
    g.drawText (title, juce::Rectangle<int> (textX, row.getY(), row.getRight() - textX, row.getHeight()).toFloat(),
                juce::Justification::centredLeft, true);

    // The divider lies 4 pixels above the top of the content rectangle.
    drawGlowLine (g, (float) (card.getX() + 30), (float) (card.getRight() - 30), (float) (card.getY() + 56), 0.55f);

    paintContent (g, getContentBounds());
}

bool OverlayPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a bare Escape closes the panel. Any other key, or Escape with no onClose set, returns
    // false, so the key is passed on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && onClose)
    {
        onClose();
        return true;
    }

    return false;
}

void OverlayPanel::mouseDown (const juce::MouseEvent& e)
{
    // The panel covers the whole editor, so any click outside the card closes it; clicks on the
    // card that miss its children do nothing.
    if (! getCardBounds().contains (e.x, e.y) && onClose)
        onClose();
}

// The defaults do nothing, so the base panel works with an empty body.
void OverlayPanel::layoutContent (juce::Rectangle<int>) {}

void OverlayPanel::paintContent (juce::Graphics&, juce::Rectangle<int>) {}

} // namespace zelui

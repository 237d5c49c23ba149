#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/OverlayPanel.h"

namespace
{

// A panel that records what the base hands to its two content hooks.
struct ProbePanel : zelui::OverlayPanel
{
    ProbePanel (int maxW = 500, int maxH = 450) : OverlayPanel ("PROBE", maxW, maxH) {}

    void layoutContent (juce::Rectangle<int> r) override { laidOut = r; ++layouts; }
    void paintContent (juce::Graphics&, juce::Rectangle<int> r) override { painted = r; ++paints; }

    juce::Rectangle<int> laidOut, painted;
    int layouts = 0, paints = 0;
};

juce::TextButton& closeButtonOf (zelui::OverlayPanel& panel)
{
    auto* button = dynamic_cast<juce::TextButton*> (panel.getChildComponent (0));
    EXPECT_NE (button, nullptr);
    return *button;
}

} // namespace

TEST (OverlayPanel, StartsHiddenOnTopWithCloseAsFirstChild)
{
    zelui::OverlayPanel panel ("ABOUT", 500, 450);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.isAlwaysOnTop());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    ASSERT_EQ (panel.getNumChildComponents(), 1);
    auto& close = closeButtonOf (panel);
    EXPECT_EQ (close.getName(), "CLOSE");
    EXPECT_EQ (close.getButtonText(), "CLOSE");
    EXPECT_TRUE (close.isVisible());
}

TEST (OverlayPanel, GeometryTable)
{
    struct Case
    {
        int w, h, maxW, maxH;
        juce::Rectangle<int> card, content, close;
    };

    const Case cases[] = {
        // The two panels at the editor's size.
        { 960, 640, 500, 450, { 230, 95, 500, 450 }, { 260, 155, 440, 322 }, { 425, 501, 110, 28 } },
        { 960, 640, 520, 290, { 220, 175, 520, 290 }, { 250, 235, 460, 162 }, { 425, 421, 110, 28 } },
        // An odd remainder truncates toward zero.
        { 961, 641, 500, 450, { 230, 95, 500, 450 }, { 260, 155, 440, 322 }, { 425, 501, 110, 28 } },
        // Smaller than the largest card: 20 pixels each side.
        { 400, 300, 500, 450, { 20, 20, 360, 260 }, { 50, 80, 300, 132 }, { 145, 236, 110, 28 } },
        // Content height reaches 0 at a card 128 high, 1 at 129.
        { 960, 168, 500, 450, { 230, 20, 500, 128 }, { 260, 80, 440, 0 }, { 425, 104, 110, 28 } },
        { 960, 169, 500, 450, { 230, 20, 500, 129 }, { 260, 80, 440, 1 }, { 425, 105, 110, 28 } },
        // Content width reaches 0 at a card 60 wide; height clamps through every stage.
        { 100, 100, 500, 450, { 20, 20, 60, 60 }, { 50, 80, 0, 0 }, { -5, 36, 110, 28 } },
        { 961, 640, 61, 40, { 450, 300, 61, 40 }, { 480, 360, 1, 0 }, { 425, 296, 110, 28 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", max " + juce::String (c.maxW) + " x "
                      + juce::String (c.maxH));
        ProbePanel panel (c.maxW, c.maxH);
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getCardBounds(), c.card);
        EXPECT_EQ (panel.getContentBounds(), c.content);
        EXPECT_EQ (closeButtonOf (panel).getBounds(), c.close);
        EXPECT_EQ (panel.laidOut, c.content);

        paneltest::render (panel);
        EXPECT_EQ (panel.painted, c.content);
    }
}

TEST (OverlayPanel, EachCloseFiresOnce)
{
    ProbePanel panel;
    paneltest::Host host (panel);
    panel.setVisible (true);

    int closes = 0;
    panel.onClose = [&] { ++closes; };

    struct Step
    {
        const char* what;
        juce::Point<int> click;
        int expectedCloses;
    };

    // Card (230, 95, 500, 450): its first row and column are inside, the pixel after its
    // right and bottom edges is outside.
    const Step steps[] = {
        { "CLOSE button", { 480, 515 }, 1 },
        { "inside card, top left corner", { 230, 95 }, 0 },
        { "inside card, content", { 480, 300 }, 0 },
        { "inside card, bottom right pixel", { 729, 544 }, 0 },
        { "outside, right edge", { 730, 300 }, 1 },
        { "outside, bottom edge", { 480, 545 }, 1 },
        { "outside, left of card", { 229, 95 }, 1 },
        { "outside, corner of window", { 5, 5 }, 1 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        closes = 0;
        host.click (step.click);
        EXPECT_EQ (closes, step.expectedCloses);
    }

    closes = 0;
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    // The panel closes nothing itself: it is still visible.
    EXPECT_TRUE (panel.isVisible());
}

TEST (OverlayPanel, EscapeThroughTheWindowReachesTheFocusedPanel)
{
    ProbePanel panel;
    paneltest::Host host (panel);
    panel.setVisible (true);
    panel.grabKeyboardFocus();

    int closes = 0;
    panel.onClose = [&] { ++closes; };

    ASSERT_TRUE (panel.hasKeyboardFocus (false));
    EXPECT_TRUE (host.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST (OverlayPanel, KeysThatAreNotPlainEscapeAreNotConsumed)
{
    ProbePanel panel;
    int closes = 0;
    panel.onClose = [&] { ++closes; };

    using M = juce::ModifierKeys;
    const juce::KeyPress keys[] = {
        { juce::KeyPress::escapeKey, M (M::shiftModifier), 0 },
        { juce::KeyPress::escapeKey, M (M::ctrlModifier), 0 },
        { juce::KeyPress::escapeKey, M (M::altModifier), 0 },
        { juce::KeyPress::returnKey, M(), 0 },
        { 'q', M(), 'q' },
    };

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription().toStdString());
        EXPECT_FALSE (panel.keyPressed (key));
    }
    EXPECT_EQ (closes, 0);
}

TEST (OverlayPanel, EmptyOnCloseIgnoresEveryClosePath)
{
    ProbePanel panel;
    paneltest::Host host (panel);
    panel.setVisible (true);

    host.click ({ 480, 515 }); // CLOSE
    host.click ({ 5, 5 });     // outside
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (panel.isVisible());
}

TEST (OverlayPanel, BarePanelRendersCardTitleAndClose)
{
    zelui::OverlayPanel panel ("SETTINGS", 520, 290);
    paneltest::Host host (panel, 960, 640, false);
    panel.setVisible (true);

    const auto image = paneltest::render (host);
    paneltest::writePng (image, "panel-bare.png");
    ASSERT_TRUE (paneltest::hasContent (image));

    // Backdrop dims the host; the card body is near black; the accent bar is red.
    const auto backdrop = image.getPixelAt (5, 5);
    EXPECT_LT (backdrop.getBrightness(), 0.2f);
    const auto bar = image.getPixelAt (251, 209); // row (250, 197, 460, 24), bar centre
    EXPECT_GT (bar.getRed(), 200);
    EXPECT_LT (bar.getGreen(), 40);
}

// The veil over the editor while a panel is open: outside the card, each pixel is the
// veil colour blended over what lies beneath, within one level of rounding. Over black
// the result shows the veil's colour, over white its opacity.
TEST (OverlayPanel, VeilBlendsItsColourOverTheEditor)
{
    const juce::Colour veil (0xdb050506);
    for (const auto under : { juce::Colours::black, juce::Colours::white, juce::Colour (0xff20e040) })
    {
        SCOPED_TRACE (under.toDisplayString (true).toStdString());
        zelui::OverlayPanel panel ("SETTINGS", 520, 290);
        panel.setBounds (0, 0, 960, 640);
        panel.setVisible (true);

        juce::Image image (juce::Image::ARGB, 960, 640, false);
        image.clear (image.getBounds(), under);
        {
            juce::Graphics g (image);
            panel.paint (g);
        }

        const auto expected = under.overlaidWith (veil);
        for (const auto at : { juce::Point<int> (5, 5), juce::Point<int> (950, 630), juce::Point<int> (480, 40) })
        {
            const auto pixel = image.getPixelAt (at.x, at.y);
            EXPECT_EQ (pixel.getAlpha(), 255) << at.toString();
            EXPECT_NEAR (pixel.getRed(), expected.getRed(), 1) << at.toString();
            EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 1) << at.toString();
            EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 1) << at.toString();
        }
    }
}

// The segmented selector: hit grid, callbacks, hover repaints and segment dividers.

#include <gtest/gtest.h>

#include "uikit/Plaque.h"

namespace
{
    // Counts the selector's repaint requests: a visible component hands every
    // repaint() to its cached image first.
    struct RepaintCounter : juce::CachedComponentImage
    {
        // Painting through the counter draws nothing; the tests below call paint() on the plaque
        // directly, so their pictures do not pass through here.
        void paint (juce::Graphics&) override {}
        // A whole-component repaint and a partial one each add one, so the count is the number of
        // repaint requests and ignores their areas.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        // Zeroed again by tests that do set-up moves, so they count only the repaints that follow.
        int count = 0;
    };

    // Six items over 444 px give a hit grid of 74 px per segment: segment k covers x from 74 k up
    // to 74 (k + 1).
    struct PlaqueFixture : ::testing::Test
    {
        PlaqueFixture()
        {
            plaque.items = { "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" };
            plaque.setBounds (0, 0, 444, 32);
            plaque.setVisible (true);
            // setCachedComponentImage hands the counter to the plaque, which deletes it; the raw
            // pointer stays valid only as long as the fixture's plaque.
            counter = new RepaintCounter();
            plaque.setCachedComponentImage (counter);
            // Cleared here so each test starts from zero, whatever installing the image itself
            // requested.
            counter->count = 0;
        }

        // Builds a mouse event at height 16, the middle of the 32-px plaque, with the plaque as
        // both event component and originator, a click count of one and no buttons unless mods
        // says otherwise.
        juce::MouseEvent eventAt (float x, juce::ModifierKeys mods = {})
        {
            const juce::Point<float> position (x, 16.0f);
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &plaque, &plaque, now, position, now, 1, false };
        }

        // Hover is the visible result of a move, so this doubles as the probe of the hit grid.
        int hoverAfterMoveTo (float x)
        {
            plaque.mouseMove (eventAt (x));
            return plaque.hoverIndex;
        }

        suite::Plaque plaque;
        RepaintCounter* counter = nullptr; // owned by the plaque
    };
}

// Worked edges: 73.99 / 74 is just under 1, so segment 0; 74 / 74 is exactly 1, so segment 1.
// Negative positions clamp to 0; 444 and beyond clamp to the last segment, 5.
TEST_F (PlaqueFixture, HitGridDividesTheFullWidthAndClamps)
{
    const struct { float x; int index; } cases[] = {
        { -30.0f, 0 }, { 0.0f, 0 }, { 73.99f, 0 }, { 74.0f, 1 }, { 147.99f, 1 }, { 148.0f, 2 },
        { 222.0f, 3 }, { 295.99f, 3 }, { 296.0f, 4 }, { 369.99f, 4 }, { 370.0f, 5 }, { 443.9f, 5 },
        { 444.0f, 5 }, { 10000.0f, 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.index, hoverAfterMoveTo (c.x)) << "x " << c.x;

    // A zero-width selector still maps every position to a valid segment.
    plaque.setBounds (0, 0, 0, 32);
    // With width zero the segment width is zero too, yet x 0 still gives 0 and any positive x
    // clamps to 5 rather than dividing by zero into a bad index.
    EXPECT_EQ (0, hoverAfterMoveTo (0.0f));
    EXPECT_EQ (5, hoverAfterMoveTo (5.0f));
}

TEST_F (PlaqueFixture, ClicksReportTheSegmentAndAlwaysRepaint)
{
    std::vector<int> clicked;
    plaque.onSelect = [&] (int index) { clicked.push_back (index); };
    // x 200 lies in segment 2 (200 / 74 = 2.7); the count is then cleared so only the clicks are
    // counted.
    plaque.mouseMove (eventAt (200.0f));
    counter->count = 0;

    // 75 gives segment 1, 400 gives 5 (400 / 74 = 5.4) and −3 clamps to 0; right and middle
    // buttons select just as the left one does.
    plaque.mouseDown (eventAt (75.0f));
    plaque.mouseDown (eventAt (400.0f, juce::ModifierKeys::rightButtonModifier));
    plaque.mouseDown (eventAt (-3.0f, juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ ((std::vector<int> { 1, 5, 0 }), clicked);
    // One repaint per click, even though none of them changes the hover.
    EXPECT_EQ (3, counter->count);
    EXPECT_EQ (2, plaque.hoverIndex) << "a click leaves the hover alone";

    // Without a callback a click only repaints.
    plaque.onSelect = nullptr;
    // With onSelect empty the click must not call it, yet the repaint count still rises to four.
    plaque.mouseDown (eventAt (75.0f));
    EXPECT_EQ (4, counter->count);

    // Without items the whole width is one segment.
    plaque.items.clear();
    plaque.onSelect = [&] (int index) { clicked.push_back (index); };
    // An empty item list still yields index 0 for both clicks and moves rather than an
    // out-of-range value.
    plaque.mouseDown (eventAt (400.0f));
    EXPECT_EQ (0, clicked.back());
    EXPECT_EQ (0, hoverAfterMoveTo (300.0f));
}

// The first move to x 10 changes the hover into segment 0 and repaints once; 70 and 0.5 stay in
// segment 0 and add nothing; 74 enters segment 1 and adds the second.
TEST_F (PlaqueFixture, HoverRepaintsOnlyOnChangeAndExitAlways)
{
    plaque.mouseMove (eventAt (10.0f));
    EXPECT_EQ (1, counter->count);
    plaque.mouseMove (eventAt (70.0f));
    plaque.mouseMove (eventAt (0.5f));
    EXPECT_EQ (1, counter->count) << "movement within one segment";
    plaque.mouseMove (eventAt (74.0f));
    EXPECT_EQ (2, counter->count);

    // Leaving sets the hover to −1 and repaints, and a second exit repaints again although the
    // hover is already −1.
    plaque.mouseExit (eventAt (500.0f));
    EXPECT_EQ (-1, plaque.hoverIndex);
    EXPECT_EQ (3, counter->count);
    plaque.mouseExit (eventAt (500.0f));
    EXPECT_EQ (4, counter->count) << "leaving repaints even with no hover";
}

// Divider i sits at the drawn boundary, for example i = 3 at 1 + 3 × 73.67 = 222, which differs
// from the 74-px hit grid because drawing spans 442 px from x 1.
TEST_F (PlaqueFixture, DividersStandOnlyBetweenUnselectedSegments)
{
    // Drawn segment i starts at 1 + i × 442 / 6; its divider is a faint white line
    // from y 8 to 24, which lifts the green channel of the dark plate.
    int queries = 0;
    auto dividersWith = [&] (std::function<bool (int)> selected)
    {
        // Wraps the given predicate to count its calls; a null argument installs an empty
        // function, so paint must cope with no selection test at all.
        plaque.isSelected = selected ? [&, selected] (int i) { ++queries; return selected (i); }
                                     : std::function<bool (int)>();
        queries = 0;
        juce::Image image (juce::Image::ARGB, 444, 32, true);
        {
            juce::Graphics g (image);
            plaque.paint (g);
        }

        std::vector<int> found;
        for (int i = 1; i < 6; ++i)
            if (image.getPixelAt (juce::roundToInt (1.0f + (float) i * (442.0f / 6.0f)), 16).getGreen() > 26)
                found.push_back (i);
        return found;
    };

    // Expected query count: six segments each asked once, plus the left neighbour of segments 1 to
    // 5, gives 6 + 5 = 11.
    EXPECT_EQ ((std::vector<int> { 1, 2, 3, 4, 5 }), dividersWith (nullptr));
    EXPECT_EQ ((std::vector<int> { 1, 2, 3, 4, 5 }), dividersWith ([] (int) { return false; }));
    EXPECT_EQ (11, queries) << "each segment, and each one's left neighbour";
    // Selecting segment 0 removes divider 1, its right edge; selecting 3 removes dividers 3 and 4
    // on both its sides.
    EXPECT_EQ ((std::vector<int> { 2, 3, 4, 5 }), dividersWith ([] (int i) { return i == 0; }));
    EXPECT_EQ ((std::vector<int> { 1, 2, 5 }), dividersWith ([] (int i) { return i == 3; }));
    // With segments 2 to 5 selected only divider 1, between the unselected segments 0 and 1,
    // remains.
    EXPECT_EQ ((std::vector<int> { 1 }), dividersWith ([] (int i) { return i >= 2; }));
}

// Segment 1 is drawn from x 74.7 to 148.3, so x 90 is in it; hovered segment 4 spans 295.7 to
// 369.3, holding x 305, while x 157 lies in the plain segment 2.
TEST_F (PlaqueFixture, SelectedAndHoveredSegmentsLightUp)
{
    plaque.isSelected = [] (int i) { return i == 1; };
    plaque.hoverIndex = 4;

    juce::Image image (juce::Image::ARGB, 444, 32, true);
    {
        juce::Graphics g (image);
        plaque.paint (g);
    }

    // Selected body: a red gradient; its highlight line at y 6.
    const auto body = image.getPixelAt (90, 24);
    EXPECT_GT (body.getRed(), 0x70);
    EXPECT_LT (body.getGreen(), 0x10);
    EXPECT_GT (image.getPixelAt (90, 6).getGreen(), 0x40);

    // Hover fill brightens segment 4 against the plain segment 2 at the same height.
    EXPECT_GT (image.getPixelAt (305, 24).getGreen(), image.getPixelAt (157, 24).getGreen());
}

// Here events go through the window peer, so the plaque's own hover and click handling is reached
// the way a real pointer reaches it, in coordinates relative to the plaque.
TEST (UiKitPlaque, FollowsThePointerThroughItsWindow)
{
    suite::Plaque plaque;
    plaque.items = { "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" };
    std::vector<int> clicked;
    plaque.onSelect = [&] (int index) { clicked.push_back (index); };
    plaque.setBounds (50, 50, 444, 32);
    plaque.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    plaque.setVisible (true);
    auto* peer = plaque.getPeer();
    ASSERT_NE (nullptr, peer);

    auto send = [&] (juce::Point<float> position, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // x 100 / 74 = 1.35, so segment 1 is hovered.
    send ({ 100.0f, 16.0f }, {});
    EXPECT_EQ (1, plaque.hoverIndex);
    // A press then release at x 300 (300 / 74 = 4.05) must report exactly one selection, 4, and
    // leave the hover on 4.
    send ({ 300.0f, 16.0f }, juce::ModifierKeys::leftButtonModifier);
    send ({ 300.0f, 16.0f }, {});
    EXPECT_EQ ((std::vector<int> { 4 }), clicked);
    EXPECT_EQ (4, plaque.hoverIndex);
    // A point outside the 444 × 32 bounds makes the plaque see the pointer leave, which resets the
    // hover to −1.
    send ({ 600.0f, 100.0f }, {});
    EXPECT_EQ (-1, plaque.hoverIndex);

    plaque.removeFromDesktop();
}

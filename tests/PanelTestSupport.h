#pragma once

#include "support/TestPictures.h"

// Helpers for the overlay panel tests: a desktop window to host a panel the way the
// editor does, real mouse and key input through that window, and image rendering.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/PanelLook.h"

namespace paneltest
{

// A 960 x 640 (or other size) top-level window under the panel look, holding one
// child that covers it whole, as the editor hosts its panels. The child stays
// owned by the caller and must outlive the host.
class Host : public juce::Component
{
public:
    Host (juce::Component& child, int width = 960, int height = 640, bool onDesktop = true)
    {
        setLookAndFeel (&look);
        setSize (width, height);
        addAndMakeVisible (child);
        child.setBounds (getLocalBounds());

        if (onDesktop)
        {
            addToDesktop (0);
            setVisible (true);
        }
    }

    ~Host() override
    {
        removeFromDesktop();
        removeAllChildren();
        setLookAndFeel (nullptr);
    }

    // A press and release of the left mouse button at a point of this window.
    void click (juce::Point<int> position)
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        const auto pos = position.toFloat();
        send (*peer, pos, juce::ModifierKeys());
        send (*peer, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (*peer, pos, juce::ModifierKeys());
        // Park the pointer outside so the next click starts from no hover.
        send (*peer, { -10.0f, -10.0f }, juce::ModifierKeys());
    }

    void paint (juce::Graphics& g) override
    {
        // Something to be dimmed behind the panel: a grey checkerboard.
        g.fillAll (juce::Colour (0xff404048));
        g.setColour (juce::Colour (0xff707078));
        for (int y = 0; y < getHeight(); y += 40)
            for (int x = (y / 40) % 2 * 40; x < getWidth(); x += 80)
                g.fillRect (x, y, 40, 40);
    }

    zelui::PanelLook look;

private:
    static void send (juce::ComponentPeer& peer, juce::Point<float> pos, juce::ModifierKeys mods)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }
};

inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// True when the image holds more than one colour.
inline bool hasContent (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

inline void writePng (const juce::Image& image, const juce::String& name)
{
    EXPECT_TRUE (writeTestPicture (image, name));
}

template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;
    return nullptr;
}

} // namespace paneltest

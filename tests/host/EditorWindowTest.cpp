#include "HostedPluginFixture.h"
#include "support/TestPictures.h"

#include <dlfcn.h>

#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The plug-in's editor opened by a host in a real window. The view is the
// plug-in's own window embedded in the host's, so the picture is taken from the
// screen, as a user would see it, not from the host's components.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
namespace juce_detail = juce::detail;

// Reads a screen area of the display the tests run on; a null image without one.
juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return {};

    auto openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (dlsym (library, "XCloseDisplay"));
    auto rootWindow = reinterpret_cast<decltype (&XDefaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));
    auto getImage = reinterpret_cast<decltype (&XGetImage)> (dlsym (library, "XGetImage"));
    auto sync = reinterpret_cast<decltype (&XSync)> (dlsym (library, "XSync"));

    if (openDisplay == nullptr || closeDisplay == nullptr || rootWindow == nullptr || getImage == nullptr || sync == nullptr)
        return {};

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return {};

    sync (display, False);
    juce::Image result;

    if (auto* shot = getImage (display, rootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                               (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = shot->f.get_pixel (shot, x, y);
                result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16),
                                                       (juce::uint8) ((pixel & shot->green_mask) >> 8),
                                                       (juce::uint8) (pixel & shot->blue_mask)));
            }
        }

        shot->f.destroy_image (shot);
    }

    closeDisplay (display);
    return result;
}

// How the visualiser band looks: how many colours it shows and how many of its
// pixels are clearly red, sampling every other pixel of each axis.
struct BandLook
{
    size_t colours = 0;
    int reddish = 0;
};

BandLook lookAtBand (const juce::Image& shot)
{
    BandLook look;
    std::set<juce::uint32> colours;

    for (int y = 122; y < 372; y += 2)
    {
        for (int x = 0; x < 960; x += 2)
        {
            const auto c = shot.getPixelAt (x, y);
            colours.insert (c.getARGB());
            look.reddish += c.getRed() > c.getGreen() + 40 ? 1 : 0;
        }
    }

    look.colours = colours.size();
    return look;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce_detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

TEST_F (HostedPluginTest, EditorOpensInAWindowAndAnimatesWithTheAudio)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 400);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);

    juce::Component window;
    window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);

    // Bursts of noise, a block every few milliseconds, while the host's message
    // loop runs the editor's timer, until the visualiser band glows red with the
    // audio and the window is not blank. A slow (sanitized) build takes longer to
    // get there; the deadline only ends a run that never does.
    juce::Random random (5);
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    const int enoughReddish = 480 * 125 / 4;
    juce::Image shot;
    BandLook look;

    for (int burst = 1;; ++burst)
    {
        processNoise (*instance, 400, 4, random);
        pumpMessages (33);

        if (burst % 15 != 0)
            continue;

        shot = grabScreen (window.getScreenBounds());
        ASSERT_TRUE (shot.isValid());
        look = lookAtBand (shot);

        if ((look.colours > 1000 && look.reddish > enoughReddish) || juce::Time::getMillisecondCounter() > deadline)
            break;
    }

    EXPECT_GT (look.colours, 1000u);
    EXPECT_GT (look.reddish, enoughReddish);

    EXPECT_TRUE (writeTestPicture (shot, "hosted-editor.png"));

    window.removeChildComponent (editor.get());
    editor.reset();
    pumpMessages (50);
}

// The whole editor, at a fixed animation state, against approved pictures in
// tests/snapshots/. A change to the look that anyone would see fails here: a lighter
// or darker background, a wrong knob face, a moved part.
//
// To approve a new look on purpose, run the test with TORVA_UPDATE_SNAPSHOTS=1; it
// then writes what it draws over the approved pictures (and passes):
//   TORVA_UPDATE_SNAPSHOTS=1 xvfb-run -a build/tests/torva_tests --gtest_filter='EditorSnapshot.*'
// Look at the new pictures before committing them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/EditorTestSupport.h"
#include "support/TestPictures.h"
#include "uikit/Theme.h"

namespace
{
// How far two pictures may differ and still count as the same look.
//
// A pixel differs when one of its channels differs by more than 1 (of 255), and the
// pictures differ when more than 0.5 % of their pixels do (3072 at 100 %).
//
// The per-pixel step has to be that small: the background's dark veil lies over a
// dark stone, so a veil 0.1 lighter (alpha 0.52 for 0.62) brightens the background
// by 1 to 3 levels only; 5.1 % of the pixels change by 2 or more, 32 % by 1. A
// difference of one level is still allowed, because a rounding that tips a layer's
// 8-bit alpha or opacity (a glow off in its last bit, from another maths library)
// shifts whole areas by exactly one level.
//
// The share lies well below what visible faults change: the veil above 5.1 %, the big
// knobs drawn with the small knobs' face 1.5 % (by up to 230 levels), the visualiser
// band one pixel lower 11.7 %. And well above what another machine can change: the
// build compiles without fused multiply-adds and without CPU-specific instructions
// (-ffp-contract=off, no -march), setup pins the framework's version, the test pins
// the typeface (below) and PNG is lossless, so the same sources draw the same pixels.
// What is left (another maths library's last bits of exp, sin and pow moving an
// ember or an edge by a fraction of a pixel) touches scattered edge pixels, not
// thousands.
constexpr int channelTolerance = 1;
constexpr double differingShareTolerance = 0.005;

struct Comparison
{
    int differing = 0;
    int largest = 0;
    juce::Rectangle<int> area; // the bounding box of the differing pixels
    juce::Image picture;       // the approved picture, dimmed, with the differing pixels in magenta
};

int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

Comparison compare (const juce::Image& actual, const juce::Image& approved)
{
    Comparison result;
    result.picture = juce::Image (juce::Image::ARGB, approved.getWidth(), approved.getHeight(), false);

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (approved, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result.picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < b.height; ++y)
    {
        for (int x = 0; x < b.width; ++x)
        {
            const auto expected = b.getPixelColour (x, y);
            const auto difference = channelDifference (a.getPixelColour (x, y), expected);
            result.largest = juce::jmax (result.largest, difference);

            if (difference > channelTolerance)
            {
                ++result.differing;
                result.area = result.area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                    : result.area.getUnion ({ x, y, 1, 1 });
                out.setPixelColour (x, y, juce::Colours::magenta);
            }
            else
            {
                out.setPixelColour (x, y, expected.withMultipliedBrightness (0.3f).withAlpha (1.0f));
            }
        }
    }

    return result;
}

void expectApprovedLook (const juce::Image& actual, const juce::String& name)
{
    SCOPED_TRACE (name.toStdString());
    const auto approvedFile = juce::File (TORVA_SNAPSHOT_DIR).getChildFile (name + ".png");

    if (juce::SystemStats::getEnvironmentVariable ("TORVA_UPDATE_SNAPSHOTS", {}).isNotEmpty())
    {
        approvedFile.getParentDirectory().createDirectory();
        approvedFile.deleteFile();
        juce::FileOutputStream stream (approvedFile);
        ASSERT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (actual.convertedToFormat (juce::Image::RGB), stream));
        std::cout << "approved picture written: " << approvedFile.getFileName() << std::endl;
        return;
    }

    const auto approved = juce::ImageFileFormat::loadFrom (approvedFile);
    ASSERT_TRUE (approved.isValid()) << approvedFile.getFileName()
                                     << " is missing; run the test with TORVA_UPDATE_SNAPSHOTS=1 to make it";
    ASSERT_EQ (actual.getBounds(), approved.getBounds());

    const auto result = compare (actual, approved);
    const auto total = approved.getWidth() * approved.getHeight();
    const auto share = (double) result.differing / (double) total;

    if (share > differingShareTolerance)
    {
        writeTestPicture (actual, name + "-actual.png");
        writeTestPicture (result.picture, name + "-difference.png");
    }

    EXPECT_LE (share, differingShareTolerance)
        << result.differing << " of " << total << " pixels differ by more than " << channelTolerance
        << " (largest difference " << result.largest << ") within " << result.area.toString()
        << "; the picture drawn and a difference picture (differing pixels in magenta) are "
        << name << "-actual.png and " << name << "-difference.png in the test-output folder";
}

// The framework's default sans-serif typeface on Linux is the first of Verdana,
// Bitstream Vera Sans, Luxi Sans, Liberation Sans and DejaVu Sans that the machine
// has, so the editor's text would change with the fonts installed. The pictures are
// drawn with DejaVu Sans, which setup installs (fonts-dejavu-core); for the length of
// the test the default look and feel names it as the default typeface.
struct PinnedTypeface
{
    PinnedTypeface() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans"); }
    ~PinnedTypeface() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({}); }
};
} // namespace

TEST (EditorSnapshot, WholeEditorAt100And150PercentLooksAsApproved)
{
    ASSERT_TRUE (juce::Font::findAllTypefaceNames().contains ("DejaVu Sans"))
        << "the approved pictures are drawn with DejaVu Sans (fonts-dejavu-core, installed by scripts/setup.sh)";
    const PinnedTypeface typeface;
    const auto typefaceUsed = makeFont (12.0f, true, 0.0f).getTypefacePtr();
    ASSERT_NE (typefaceUsed, nullptr);
    ASSERT_EQ (typefaceUsed->getName(), "DejaVu Sans");

    VerbProcessor processor;
    processor.uiScale = 1.0f;
    processor.prepareToPlay (48000.0, 400);
    // No window: nothing but the calls below moves the animation, and no mouse
    // pointer can hover over a knob.
    VerbEditor editor (processor);

    // A fixed animation state: seeded noise bursts, one animation step per 1/30 s.
    juce::Random random (3);
    for (int tick = 0; tick < 82; ++tick)
    {
        const auto gain = (tick % 24) < 10 ? 0.7f : 0.0f;

        for (int block = 0; block < 4; ++block)
            editortest::processNoise (processor, random, 400, gain);

        editor.timerCallback();
    }
    ASSERT_FALSE (VerbEditorProbe::visualiser (editor).particleField.particles.empty());

    for (const auto& [uiScale, name] : { std::pair { 1.0f, "editor-100" }, std::pair { 1.5f, "editor-150" } })
    {
        processor.uiScale = uiScale;
        editor.applyUiSettings();
        expectApprovedLook (editor.createComponentSnapshot (editor.getLocalBounds(), true, uiScale), name);
    }
}

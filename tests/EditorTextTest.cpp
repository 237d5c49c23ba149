// The texts a user reads: every caption the editor and its panels draw, the tooltips,
// and the About panel's version line, which must name the project's version. A small
// change of a caption hides inside the snapshot tolerance, so captions are checked as
// drawn: some run of glyphs that the paint sends to the renderer must spell the text
// in the font it was drawn with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/EditorTestSupport.h"

using Probe = VerbEditorProbe;

namespace
{
// The software renderer, noting each run of glyphs it draws with the font it uses.
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    struct Run
    {
        juce::Font font;
        std::vector<std::uint16_t> glyphs;
    };

    void drawGlyphs (juce::Span<const std::uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        runs.push_back ({ getFont(), { glyphs.begin(), glyphs.end() } });
        LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }

    std::vector<Run> runs;
};

// The glyphs that spell a text in a font, as the renderer receives them.
std::vector<std::uint16_t> glyphsOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        g.setFont (font);
        g.drawSingleLineText (text, 0, 0);
    }
    std::vector<std::uint16_t> glyphs;
    for (const auto& run : recorder.runs)
        glyphs.insert (glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    return glyphs;
}

// The glyphs a run shows, the font's space left out: it draws nothing, and a text
// drawn fitted into a box may lose its spaces at the ends.
std::vector<std::uint16_t> withoutSpaces (const juce::Font& font, const std::vector<std::uint16_t>& glyphs)
{
    const auto space = glyphsOf (font, " ");
    std::vector<std::uint16_t> shown;
    for (const auto glyph : glyphs)
        if (std::find (space.begin(), space.end(), glyph) == space.end())
            shown.push_back (glyph);
    return shown;
}

// The runs drawn while painting a component with its children.
std::vector<GlyphRecorder::Run> glyphRunsOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        component.paintEntireComponent (g, false);
    }
    return recorder.runs;
}

// True when one run spells exactly the text in the font it was drawn with.
bool drawn (const std::vector<GlyphRecorder::Run>& runs, const juce::String& text)
{
    for (const auto& run : runs)
    {
        const auto shown = withoutSpaces (run.font, run.glyphs);
        if (! shown.empty() && shown == withoutSpaces (run.font, glyphsOf (run.font, text)))
            return true;
    }
    return false;
}
} // namespace

TEST (EditorText, CaptionsTooltipsAndVersionLine)
{
    VerbProcessor processor;
    processor.uiScale = 1.0f;
    VerbEditor editor (processor);

    // The knobs in screen order: caption under each, tooltip on each.
    const struct
    {
        const char* id;
        const char* caption;
        const char* tooltip;
    } knobs[] = {
        { "predelay", "PRE-DELAY", "Time before the reverb starts" },
        { "size", "SIZE", "Size of the space" },
        { "early", "EARLY", "Balance between early reflections and the tail" },
        { "decay", "DECAY", "How long the tail lasts (RT60)" },
        { "mix", "MIX", "Blend of the reverb with the dry signal" },
        { "lowcut", "LOW CUT", "Cuts the lows of the reverb (keeps the kick clean)" },
        { "highcut", "HIGH CUT", "Cuts the highs of the reverb" },
        { "mod", "MOD", "Movement in the tail: less metallic, more lush" },
        { "width", "WIDTH", "Stereo width of the reverb" },
    };
    const auto editorRuns = glyphRunsOf (editor);
    auto& slots = Probe::knobs (editor);
    ASSERT_EQ (slots.size(), std::size (knobs));
    for (size_t i = 0; i < slots.size(); ++i)
    {
        SCOPED_TRACE (knobs[i].id);
        EXPECT_EQ (slots[i].paramId, knobs[i].id);
        EXPECT_TRUE (drawn (editorRuns, knobs[i].caption)) << knobs[i].caption;
        EXPECT_EQ (slots[i].slider.getTooltip(), knobs[i].tooltip);
    }

    // The other captions of the editor itself.
    for (const char* caption : { "IN", "OUT", "SPACE", "TONE", "ROOM", "HALL", "CHAMBER", "PLATE", "DARK", "GATED" })
        EXPECT_TRUE (drawn (editorRuns, caption)) << caption;

    EXPECT_EQ (Probe::typeSelector (editor).getTooltip(),
               "Reverb type: ROOM, HALL, CHAMBER, PLATE, DARK or GATED (the tail stops dead)");
    EXPECT_EQ (Probe::logoButton (editor).getTooltip(), "Menu: settings, reset and about");

    // The panels: titles, the close button, the settings switch, and the version line
    // naming the version the project builds.
    auto& about = Probe::aboutPanel (editor);
    about.setVisible (true);
    const auto aboutRuns = glyphRunsOf (about);
    for (const auto& text : { juce::String ("ABOUT"), juce::String ("CLOSE"),
                              juce::String ("Algorithmic reverb  -  version ") + TORVA_PROJECT_VERSION })
        EXPECT_TRUE (drawn (aboutRuns, text)) << text;

    auto& settings = Probe::settingsPanel (editor);
    settings.setVisible (true);
    const auto settingsRuns = glyphRunsOf (settings);
    for (const char* text : { "SETTINGS", "CLOSE", "Show tooltips" })
        EXPECT_TRUE (drawn (settingsRuns, text)) << text;
}

// Renders each panel as the editor shows it and writes the pictures for people to
// look at; the assertions only make sure something was drawn.

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/AboutPanel.h"
#include "panels/SettingsPanel.h"
#include "processor/VerbProcessor.h"

TEST (PanelRender, AboutPanel)
{
    zelui::AboutPanel panel;
    paneltest::Host host (panel, 960, 640, false);
    panel.setVisible (true);

    const auto image = paneltest::render (host);
    paneltest::writePng (image, "panel-about.png");
    // These rectangles are content rows of the card at the host's 960 x 640 size.
    EXPECT_TRUE (paneltest::hasContent (image.getClippedImage ({ 260, 391, 440, 86 }))); // the small print
    EXPECT_TRUE (paneltest::hasContent (image.getClippedImage ({ 260, 267, 440, 22 }))); // the version line

    // Squeezed: the later rows shrink to nothing and draw nothing, without harm.
    host.setSize (560, 330);
    // The panel is given the host's new bounds explicitly before the second render.
    panel.setBounds (host.getLocalBounds());
    const auto small = paneltest::render (host);
    paneltest::writePng (small, "panel-about-small.png");
    EXPECT_TRUE (paneltest::hasContent (small));
}

TEST (PanelRender, SettingsPanel)
{
    VerbProcessor processor;
    // Both settings are set before the panel is built. The later change to showTooltips is shown
    // only after refresh().
    processor.uiScale = 1.3f;
    processor.showTooltips = true;
    zelui::SettingsPanel panel (processor);
    paneltest::Host host (panel, 960, 640, false);
    panel.setVisible (true);

    auto image = paneltest::render (host);
    paneltest::writePng (image, "panel-settings.png");
    EXPECT_TRUE (paneltest::hasContent (image.getClippedImage ({ 250, 331, 460, 60 }))); // the note

    processor.showTooltips = false;
    panel.refresh();
    image = paneltest::render (host);
    paneltest::writePng (image, "panel-settings-tooltips-off.png");
    EXPECT_TRUE (paneltest::hasContent (image));
}

TEST (PanelRender, MenuDrawnByThePanelLook)
{
    zelui::PanelLook look;
    // The items cover a plain row, a highlighted row, a separator, a submenu row and an inactive
    // row that is highlighted.
    const struct { const char* text; bool separator, active, highlighted, subMenu; } items[] = {
        { "Settings...", false, true, false, false },
        { "Reset all parameters", false, true, true, false },
        { "", true, true, false, false },
        { "About T-ORVA", false, true, false, true },
        { "Unavailable", false, false, true, false },
    };

    int width = 0;
    // As in a popup menu, the border is counted at the top and bottom, then each item's ideal
    // height is added. The width is the widest item plus the border on both sides.
    int height = 2 * look.getPopupMenuBorderSize();
    std::vector<int> heights;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // Every item is measured with a standard height of 24.
        look.getIdealPopupMenuItemSize (item.text, item.separator, 24, w, h);
        width = juce::jmax (width, w);
        heights.push_back (h);
        height += h;
    }
    width += 2 * look.getPopupMenuBorderSize();

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, width, height);
        int y = look.getPopupMenuBorderSize();
        for (size_t i = 0; i < std::size (items); ++i)
        {
            const auto& item = items[i];
            // The rows are stacked inside the border, each at its own measured height, so they
            // fill the image exactly down to the bottom border.
            look.drawPopupMenuItem (g, { look.getPopupMenuBorderSize(), y, width - 2 * look.getPopupMenuBorderSize(), heights[i] },
                                    item.separator, item.active, item.highlighted, false, item.subMenu, item.text, {},
                                    nullptr, nullptr);
            y += heights[i];
        }
    }

    paneltest::writePng (image, "panel-menu.png");
    EXPECT_TRUE (paneltest::hasContent (image));
}

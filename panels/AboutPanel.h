#pragma once

#include "panels/OverlayPanel.h"

namespace zelui
{

// The ABOUT card: the product emblem, the version line, a short description and
// the small print. No controls of its own; it closes through the base.
class AboutPanel : public OverlayPanel
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};

} // namespace zelui

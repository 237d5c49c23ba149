#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace suite
{
    // A segmented selector: a metal-rimmed plate divided into one segment per label.
    // It keeps no selection of its own; it asks isSelected while painting and reports
    // clicks through onSelect. The segment under the mouse is highlighted.
    class Plaque : public juce::Component,
                   public juce::SettableTooltipClient
    {
    public:
        ~Plaque() override = default;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        juce::StringArray items;                 // segment labels, left to right
        std::function<bool (int)> isSelected;    // asked during paint; no side effects expected
        std::function<void (int)> onSelect;      // called with the clicked segment's index
        int hoverIndex = -1;                     // segment under the mouse, -1 when none

    private:
        int segmentAt (float x) const;
    };
}

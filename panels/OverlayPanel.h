#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelui
{

// A modal card over the whole editor: dims what lies behind it, draws a centred
// card with a title row and a divider, leaves a content rectangle to subclasses
// and carries a CLOSE button under it. CLOSE, Escape and a click outside the card
// all fire onClose; the panel never hides itself.
class OverlayPanel : public juce::Component
{
public:
    OverlayPanel (juce::String title, int maxWidth, int maxHeight);
    ~OverlayPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Subclasses place their controls in, and draw their body into, the content
    // rectangle. Called at the end of every resized() and paint() respectively.
    virtual void layoutContent (juce::Rectangle<int> content);
    virtual void paintContent (juce::Graphics& g, juce::Rectangle<int> content);

    juce::Rectangle<int> getCardBounds() const;
    juce::Rectangle<int> getContentBounds() const;

    std::function<void()> onClose;

private:
    juce::String title;
    int maxWidth;
    int maxHeight;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayPanel)
};

} // namespace zelui

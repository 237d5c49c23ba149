/*
 * Builds the plugin window: nine rotary knobs bound to the processor's parameter tree, a type
 * selector, a logo menu opening settings and about panels, meters, the visualiser and two
 * sketches. A 33 ms timer advances the visualiser state and repaints. paint reads the current
 * parameter values each time, so captions and sketches follow the knobs through repaint rather
 * than through stored copies. The renderer choice is retried from the timer and from hierarchy
 * changes until a window peer exists. The processor's UI settings decide the scale and the tooltip
 * delay.
 */
#include "editor/VerbEditor.h"

#include <cmath>

#include "editor/Sketches.h"
#include "processor/Parameters.h"
#include "processor/VerbProcessor.h"
#include "uikit/DrawingKit.h"
#include "uikit/Theme.h"

namespace
{
// One row of knobTable; its fields are copied into the KnobSlot with the same index.
struct KnobRow
{
    const char* id;
    const char* caption;
    const char* tooltip;
    float cx;
    float cy;
    float radius;
    bool big;
};

// The nine knobs, left to right as they stand on screen.
const std::array<KnobRow, VerbEditor::numKnobs> knobTable { {
    { params::predelay.id, "PRE-DELAY", "Time before the reverb starts", 74.0f, 548.0f, 20.0f, false },
    { params::size.id, "SIZE", "Size of the space", 174.0f, 548.0f, 20.0f, false },
    { params::early.id, "EARLY", "Balance between early reflections and the tail", 274.0f, 548.0f, 20.0f, false },
    { params::decay.id, "DECAY", "How long the tail lasts (RT60)", 420.0f, 510.0f, 52.0f, true },
    { params::mix.id, "MIX", "Blend of the reverb with the dry signal", 562.0f, 510.0f, 32.0f, true },
    { params::lowCut.id, "LOW CUT", "Cuts the lows of the reverb (keeps the kick clean)", 673.0f, 548.0f, 20.0f, false },
    { params::highCut.id, "HIGH CUT", "Cuts the highs of the reverb", 748.0f, 548.0f, 20.0f, false },
    { params::mod.id, "MOD", "Movement in the tail: less metallic, more lush", 823.0f, 548.0f, 20.0f, false },
    { params::width.id, "WIDTH", "Stereo width of the reverb", 898.0f, 548.0f, 20.0f, false },
} };

constexpr int editorWidth = 960;
constexpr int editorHeight = 640;
constexpr int tickMilliseconds = 33;
constexpr int tooltipDelayMs = 700;
// A delay of about 11.6 days, so with tooltips off a tip never appears in practice while the
// tooltip window stays in place.
constexpr int tooltipsOffDelayMs = 1000000000;

// Rectangles in the editor's 960 x 640 layout pixels; the scale factor applies to them as a whole.
const juce::Rectangle<float> inMeterArea { 24.0f, 30.0f, 220.0f, 44.0f };
const juce::Rectangle<float> outMeterArea { 716.0f, 30.0f, 220.0f, 44.0f };
const juce::Rectangle<float> spaceFrameArea { 24.0f, 414.0f, 300.0f, 202.0f };
const juce::Rectangle<float> toneFrameArea { 636.0f, 414.0f, 300.0f, 202.0f };

// The sketch inside a section frame.
juce::Rectangle<float> sketchAreaIn (juce::Rectangle<float> frame)
{
    // A 280 x 88 sketch sits inside each 300 px frame, 10 px in from the sides and 12 px down from
    // the top. For the SPACE frame that gives (34, 426, 280, 88).
    return { frame.getX() + 10.0f, frame.getY() + 12.0f, frame.getWidth() - 20.0f, 88.0f };
}

// Selects the window's first rendering engine that is not Direct2D. Returns false
// while the editor has no window peer yet, so the choice is tried again later.
bool useSoftwareRenderer (juce::Component& editor)
{
    auto* peer = editor.getPeer();

    if (peer == nullptr)
        return false;

    const auto names = peer->getAvailableRenderingEngines();

    // If every engine name contains Direct2D, nothing is changed but true is still returned, so no
    // further attempt is made.
    for (int i = 0; i < names.size(); ++i)
    {
        if (! names[i].contains ("Direct2D"))
        {
            peer->setCurrentRenderingEngine (i);
            break;
        }
    }

    return true;
}
} // namespace

//==============================================================================
void VerbEditor::LogoButton::mouseEnter (const juce::MouseEvent&)
{
    // The hover caret is drawn by the editor's paint, not by this button, so the parent is
    // repainted.
    hovered = true;

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VerbEditor::LogoButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VerbEditor::LogoButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
VerbEditor::VerbEditor (VerbProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      tooltipWindow (this, tooltipDelayMs),
      settingsPanel (processorToEdit)
{
    setLookAndFeel (&panelLook);

    // The analyser exists before the timer starts, because every tick advances it.
    visualiser.createAnalyser (processorRef);

    configureKnobs();
    bindTypeSelector();
    configureLogoButton();

    // Closing either panel hides both of them.
    for (auto* panel : { static_cast<zelui::OverlayPanel*> (&settingsPanel), static_cast<zelui::OverlayPanel*> (&aboutPanel) })
    {
        panel->onClose = [this] { hideAllPanels(); };
        addChildComponent (panel);
    }

    settingsPanel.onSettingsChanged = [this] { applyUiSettings(); };

    // The field caps live embers at 180, so after this reserve of 200 the vector never has to
    // grow.
    visualiser.particleField.particles.reserve (ParticleField::reservedCapacity);

    setResizable (false, false);
    // Sets the scale and size, and with them the child layout, before the first tick. Starting the
    // timer last means no tick ever sees a half-built editor.
    applyUiSettings();
    startTimer (tickMilliseconds);
}

VerbEditor::~VerbEditor()
{
    // The look-and-feel pointers are cleared from every slider and from the editor before the
    // editor's members are destroyed.
    for (auto& knob : knobs)
        knob.slider.setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void VerbEditor::configureKnobs()
{
    // A 270-degree sweep from 1.25π to 2.75π radians, stopping at both ends.
    const auto startAngle = juce::MathConstants<float>::pi * 1.25f;
    const auto endAngle = juce::MathConstants<float>::pi * 2.75f;

    // Index i pairs knobs[i] with knobTable[i], so the table's order is the order of the knobs on
    // screen and in paint.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& row = knobTable[i];
        auto& knob = knobs[i];
        auto& slider = knob.slider;

        knob.paramId = row.id;
        knob.caption = row.caption;
        knob.cx = row.cx;
        knob.cy = row.cy;
        knob.radius = row.radius;
        knob.big = row.big;

        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRotaryParameters (startAngle, endAngle, true);
        slider.setLookAndFeel (&knobLook);
        slider.setTooltip (row.tooltip);
        // The size flag is stored on the slider's properties so that its look-and-feel can read
        // it.
        slider.getProperties().set ("big", row.big);
        addAndMakeVisible (slider);

        // A knob whose parameter the tree lacks stays unbound and is still shown.
        if (auto* parameter = processorRef.apvts.getParameter (knob.paramId))
        {
            knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processorRef.apvts, knob.paramId, slider);

            // The default is stored normalised. Converting it back gives the real value that an
            // Alt-double-click restores.
            const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
            slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
        }

        // Repainting on every change keeps the captions and sketches, which read the tree in
        // paint, in step with the knob.
        slider.onValueChange = [this] { repaint(); };
    }
}

void VerbEditor::bindTypeSelector()
{
    typeSelector.items = getReverbTypeNames();

    typeSelector.isSelected = [this] (int index)
    {
        // The type parameter is read as a float and rounded, so 2.0 selects segment 2.
        return index == juce::roundToInt (getParameterValue (params::type.id));
    };

    typeSelector.onSelect = [this] (int index)
    {
        // A click on the segment already selected still sends a (no-change) gesture.
        if (auto* parameter = processorRef.apvts.getParameter (params::type.id))
        {
            parameter->beginChangeGesture();
            // convertTo0to1 turns the segment index into the parameter's normalised value.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
            parameter->endChangeGesture();
        }

        repaint();
    };

    typeSelector.setTooltip ("Reverb type: ROOM, HALL, CHAMBER, PLATE, DARK or GATED (the tail stops dead)");
    typeSelector.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (typeSelector);
}

void VerbEditor::configureLogoButton()
{
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.setTooltip ("Menu: settings, reset and about");
    logoButton.onClick = [this] { showMainMenu(); };
    addAndMakeVisible (logoButton);
}

//==============================================================================
void VerbEditor::applyUiSettings()
{
    auto scale = processorRef.uiScale;
    // A scale that is not a number would pass both limits and leave a broken
    // transform; it takes the default instead.
    if (std::isnan (scale))
        scale = 1.0f;

    // Clamps the scale to 0.5..2: 3.0 becomes 2.0 and 0.2 becomes 0.5.
    scale = scale < 0.5f ? 0.5f : juce::jmin (scale, 2.0f);

    setScaleFactor (scale);
    // The layout size stays 960 x 640; the scale factor alone enlarges the window, for example to
    // 1920 x 1280 at 2.0.
    setSize (editorWidth, editorHeight);
    // Tooltips are turned off with an effectively endless delay rather than by removing the
    // window.
    tooltipWindow.setMillisecondsBeforeTipAppears (processorRef.showTooltips ? tooltipDelayMs : tooltipsOffDelayMs);
}

float VerbEditor::getParameterValue (const juce::String& parameterId) const
{
    return readParameter (processorRef.apvts, parameterId);
}

void VerbEditor::resized()
{
    logoButton.setBounds (logoArea.toNearestInt());
    settingsPanel.setBounds (0, 0, getWidth(), getHeight());
    aboutPanel.setBounds (0, 0, getWidth(), getHeight());

    // A 444 x 32 selector is centred at x = 480, the middle of the 960 px width, on the top edge
    // of the visualiser band.
    typeSelector.setBounds (juce::Rectangle<int> (444, 32).withCentre ({ 480, juce::roundToInt (visualiserArea.getY()) }));

    for (auto& knob : knobs)
    {
        // Big knobs get a half-size of radius x 1.12 + 5, so DECAY (radius 52) gets a 126 px box
        // at (357, 447). Small knobs get radius + 8, so PRE-DELAY gets a 56 px box at (46, 520).
        const auto half = knob.big ? knob.radius * 1.12f + 5.0f : knob.radius + 8.0f;
        const auto d = 2.0f * half;
        knob.slider.setBounds (juce::roundToInt (knob.cx - d * 0.5f), juce::roundToInt (knob.cy - d * 0.5f),
                               juce::roundToInt (d), juce::roundToInt (d));
    }
}

void VerbEditor::parentHierarchyChanged()
{
    // The peer can appear when the editor is added to a window, so the renderer choice is tried
    // here as well as on each tick.
    chooseRendererOnce();
}

void VerbEditor::chooseRendererOnce()
{
    // Once a peer has been found the choice is made and never repeated.
    if (! rendererChosen)
        rendererChosen = useSoftwareRenderer (*this);
}

void VerbEditor::timerCallback()
{
    chooseRendererOnce();
    visualiser.advanceAnimation (processorRef, VisualiserState::tickSeconds);
    repaint();
}

//==============================================================================
void VerbEditor::paint (juce::Graphics& g)
{
    // Glow is read once, so the background, emblem and frames all use the same value within one
    // frame.
    const auto glow = visualiser.glow;

    {
        // The visualiser band starts with an opaque black fill, which hides whatever
        // lies beneath the pixels it covers whole; the clip keeps the background off
        // exactly those pixels (its edge pixels, when they are cut, are still drawn).
        juce::Graphics::ScopedSaveState bandLeftOut (g);
        g.excludeClipRegion (visualiserArea.toNearestInt());
        drawBackground (g, getLocalBounds().toFloat(), glow, visualiser.animationTime);
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawHeaderEmblem (g, logoArea, glow);

    const auto caretX = logoArea.getX() + logoArea.getWidth() * 0.5f;
    const auto caretY = logoArea.getY() + logoArea.getHeight() - 1.0f;
    juce::Path caret;
    caret.addTriangle (caretX - 5.0f, caretY - 2.5f, caretX + 5.0f, caretY - 2.5f, caretX, caretY + 3.0f);
    // The caret under the logo turns red while the logo button is hovered.
    g.setColour (logoButton.hovered ? theme::accentRed : theme::frameGrey.brighter (0.3f));
    g.fillPath (caret);

    drawSectionFrame (g, inMeterArea, {}, 0.0f);
    drawSectionFrame (g, outMeterArea, {}, 0.0f);
    drawMeter (g, inMeterArea, "IN", visualiser.inputMeter[0], visualiser.inputMeter[1]);
    drawMeter (g, outMeterArea, "OUT", visualiser.outputMeter[0], visualiser.outputMeter[1]);

    drawGlowLine (g, 30.0f, (float) getWidth() - 30.0f, 106.0f, 0.7f);

    visualiser.drawVisualiser (g);

    drawSectionFrame (g, spaceFrameArea, "SPACE", glow);
    drawSectionFrame (g, toneFrameArea, "TONE", glow);
    drawSpaceDisplay (g, sketchAreaIn (spaceFrameArea));
    drawToneDisplay (g, sketchAreaIn (toneFrameArea));

    for (const auto& knob : knobs)
    {
        const auto r = knob.radius;

        if (knob.big)
        {
            g.setColour (theme::textColour);
            // DECAY (radius 52) takes the 16 px caption font and MIX (radius 32) the 13 px one.
            // The caption sits above the knob's reach and the value text below it.
            g.setFont (makeFont (r > 40.0f ? 16.0f : 13.0f, true, 0.16f));
            g.drawText (knob.caption, juce::Rectangle<float> (knob.cx - 110.0f, knob.cy - r * 1.12f - 22.0f - 12.0f, 220.0f, 24.0f),
                        juce::Justification::centred, true);

            g.setColour (theme::textColour);
            g.setFont (makeFont (r > 40.0f ? 16.0f : 13.5f, false, 0.0f));
            g.drawText (formatKnobValue (knob.paramId),
                        juce::Rectangle<float> (knob.cx - 70.0f, knob.cy + r * 1.12f + 18.0f - 10.0f, 140.0f, 20.0f),
                        juce::Justification::centred, true);
        }
        else
        {
            // A small knob's caption is highlighted while the mouse is over or dragging its
            // slider.
            drawSmallKnobCaption (g, { knob.cx, knob.cy }, r, knob.caption, formatKnobValue (knob.paramId),
                                  knob.slider.isMouseOverOrDragging (false));
        }
    }
}

void VerbEditor::drawSpaceDisplay (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto predelay = getParameterValue (params::predelay.id);
    const auto decay = getParameterValue (params::decay.id);
    const auto size = getParameterValue (params::size.id);
    const auto early = getParameterValue (params::early.id);
    sketches::drawSpaceDisplay (g, b, predelay, decay, size, early);
}

void VerbEditor::drawToneDisplay (juce::Graphics& g, juce::Rectangle<float> b) const
{
    const auto lowCut = getParameterValue (params::lowCut.id);
    const auto highCut = getParameterValue (params::highCut.id);
    sketches::drawToneDisplay (g, b, lowCut, highCut);
}

juce::String VerbEditor::formatKnobValue (const juce::String& parameterId) const
{
    const auto v = getParameterValue (parameterId);

    // Pre-delay is shown as a whole number: 12.4 gives "12" followed by its unit.
    if (parameterId == params::predelay.id)
        return juce::String (juce::roundToInt (v)) + " " + params::predelay.unit;

    if (parameterId == params::decay.id)
        return (v < 10.0f ? juce::String ((double) v, 1) : juce::String (juce::roundToInt (v))) + " " + params::decay.unit;

    if (parameterId == params::lowCut.id || parameterId == params::highCut.id)
        return formatFrequency (v);

    // Every other id, including size, early, mix, mod and width, is shown as a rounded percentage.
    return juce::String (juce::roundToInt (v)) + " %";
}

//==============================================================================
void VerbEditor::showMainMenu()
{
    juce::PopupMenu menu;
    // handleMenuResult tests item ids 1 to 3. A dismissed menu returns 0 and matches none of them.
    menu.addItem (1, "Settings...", true, false);
    menu.addSeparator();
    menu.addItem (2, "Reset all parameters", true, false);
    menu.addSeparator();
    menu.addItem (3, "About T-ORVA...", true, false);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&logoButton)
                             .withParentComponent (this);

    // The menu can outlive the editor (the host closes the window while it is
    // open); its late result must then find nothing to act on.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<VerbEditor> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->handleMenuResult (result);
    });
}

void VerbEditor::handleMenuResult (int result)
{
    if (result == 1)
    {
        settingsPanel.refresh();
        showPanel (settingsPanel);
    }
    else if (result == 2)
    {
        // The repaint redraws the captions and sketches from the reset values.
        processorRef.resetAllParameters();
        repaint();
    }
    else if (result == 3)
    {
        showPanel (aboutPanel);
    }
}

void VerbEditor::hideAllPanels()
{
    settingsPanel.setVisible (false);
    aboutPanel.setVisible (false);
    repaint();
}

void VerbEditor::showPanel (zelui::OverlayPanel& panel)
{
    // Only the requested panel stays visible; the other one is hidden.
    settingsPanel.setVisible (&panel == &settingsPanel);
    aboutPanel.setVisible (&panel == &aboutPanel);

    // The bounds are set again so the panel covers the whole editor. The panel is then brought to
    // the front and given keyboard focus.
    panel.setBounds (0, 0, getWidth(), getHeight());
    panel.toFront (true);
    panel.grabKeyboardFocus();
}

/*
 * Two switches that draw themselves but keep their state in a hidden juce::ToggleButton bound to a
 * parameter by a ButtonAttachment. The toggle covers the whole component yet lets clicks pass
 * through. The outer component therefore receives the mouse events, tracks hover and press for
 * drawing, and flips the toggle on a click without a drag. The flip is sent with notification so
 * the attachment updates the parameter, and the toggle's onStateChange repaints the owner on any
 * state change, including one arriving through the attachment.
 */
#include "SwitchButtons.h"

#include "EditorStyle.h"

namespace korvalin
{
namespace
{
// The hidden toggle carries the parameter binding; the widget takes every mouse event.
void setUpHiddenToggle (juce::Component& owner, juce::ToggleButton& toggle, juce::LookAndFeel& toggleLookAndFeel)
{
    toggle.setClickingTogglesState (true);
    toggle.setLookAndFeel (&toggleLookAndFeel);
    // Capturing the owner by reference relies on the toggle being a member of that owner, so it
    // never outlives it.
    toggle.onStateChange = [&owner] { owner.repaint(); };
    // Without this the toggle, lying over the whole component, would take the clicks and the
    // owner's mouse handlers would never run.
    toggle.setInterceptsMouseClicks (false, false);
    owner.addAndMakeVisible (toggle);
}

void flip (juce::ToggleButton& toggle)
{
    // The notification lets the attachment see the change and write it to the parameter.
    toggle.setToggleState (! toggle.getToggleState(), juce::sendNotification);
}

// A power symbol: an arc open at the top (35 to 325 degrees) and a stem through the gap.
void drawPowerIcon (juce::Graphics& g, float cx, float cy, float radius, float stemTop, float thickness)
{
    juce::Path arc;
    // JUCE measures arc angles clockwise from twelve o'clock, so 35 to 325 degrees leaves a
    // 70-degree gap at the top.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f,
                       juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (cx, cy - stemTop, cx, cy + 0.5f, thickness);
}

juce::Rectangle<float> insetBounds (const juce::Component& c, float inset)
{
    // Width and height clamp to zero when the component is smaller than twice the inset.
    return { inset, inset,
             juce::jmax (static_cast<float> (c.getWidth()) - 2.0f * inset, 0.0f),
             juce::jmax (static_cast<float> (c.getHeight()) - 2.0f * inset, 0.0f) };
}
} // namespace

ModulePowerButton::ModulePowerButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                      juce::LookAndFeel& toggleLookAndFeel)
{
    setUpHiddenToggle (*this, toggleButton, toggleLookAndFeel);
    // Made after the toggle is set up; the attachment then sets the toggle from the parameter's
    // current value.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, toggleButton);
}

ModulePowerButton::~ModulePowerButton()
{
    // Clears the toggle's pointer to the look-and-feel it does not own.
    toggleButton.setLookAndFeel (nullptr);
}

void ModulePowerButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ModulePowerButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ModulePowerButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ModulePowerButton::mouseUp (const juce::MouseEvent& event)
{
    pressed = false;
    repaint();
    // The right button is the frame's gesture; a power button ignores it.
    if (! event.mouseWasDraggedSinceMouseDown() && ! event.mods.isPopupMenu())
        flip (toggleButton);
}

void ModulePowerButton::paint (juce::Graphics& g)
{
    const auto r = insetBounds (*this, 0.5f);

    // The highlight appears only while hovered or pressed, stronger when pressed.
    if (pressed || hovered)
    {
        g.setColour (textColour.withAlpha (pressed ? 0.2f : 0.12f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (textColour.withAlpha (static_cast<juce::uint8> (0x73)));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }

    // The icon colour follows the toggle, so it shows the parameter's state.
    g.setColour (toggleButton.getToggleState() ? textColour : idleGreyColour);
    drawPowerIcon (g, r.getCentreX(), r.getCentreY(), 5.5f, 7.0f, 1.5f);
}

void ModulePowerButton::resized()
{
    // Keeps the hidden toggle matching the component's area.
    toggleButton.setBounds (getLocalBounds());
}

BypassButton::BypassButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                            juce::LookAndFeel& toggleLookAndFeel)
{
    setUpHiddenToggle (*this, toggleButton, toggleLookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, toggleButton);
}

BypassButton::~BypassButton()
{
    toggleButton.setLookAndFeel (nullptr);
}

void BypassButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void BypassButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void BypassButton::mouseUp (const juce::MouseEvent& event)
{
    // Unlike the power button, any mouse button flips the bypass, the right one included.
    if (! event.mouseWasDraggedSinceMouseDown())
        flip (toggleButton);
}

void BypassButton::paint (juce::Graphics& g)
{
    const auto on = toggleButton.getToggleState();
    const auto r = insetBounds (*this, 1.0f);

    if (on)
        g.setColour (accentColour.withAlpha (hovered ? 0.18f : 0.12f));
    else
        g.setColour (hovered ? hairlineColour : panelColour);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (on ? accentColour.withAlpha (static_cast<juce::uint8> (0x80)) : hairlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    // Icon and caption are centred together as one group.
    const juce::String caption ("BYPASS");
    const auto font = uiFont (9.0f, true);
    const auto captionWidth = static_cast<int> (std::ceil (measureStringWidth (font, caption)));
    // e.g. width 120 and caption 38 give groupLeft = 60 - 30 = 30, the icon centred at 37 and the
    // caption from 52.
    const auto groupLeft = getWidth() / 2 - (captionWidth + 22) / 2;
    const auto cy = static_cast<float> (getHeight()) / 2.0f;
    const auto iconX = static_cast<float> (groupLeft + 7);

    const auto contentColour = on ? accentColour : mutedTextColour;
    g.setColour (contentColour);
    drawPowerIcon (g, iconX, cy, 5.88f, 7.38f, 1.6f);

    g.setFont (font);
    g.drawText (caption, groupLeft + 22, 0, captionWidth, getHeight(), juce::Justification::centredLeft, true);
}

void BypassButton::resized()
{
    toggleButton.setBounds (getLocalBounds());
}
} // namespace korvalin

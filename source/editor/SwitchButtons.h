/*
 * Declares the module power switch and the bypass switch, each owning a juce::ToggleButton and the
 * ButtonAttachment that binds it to a parameter. The toggle is declared before the attachment, so
 * it is built first and destroyed after the attachment that refers to it. The hover flag, and the
 * power switch's press flag, serve only for drawing. isOn reads the toggle, so it reports the
 * parameter's state.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace korvalin
{
/** The small power switch of a module, bound to its enable parameter through a hidden toggle. */
class ModulePowerButton : public juce::Component
{
public:
    ModulePowerButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                       juce::LookAndFeel& toggleLookAndFeel);
    ~ModulePowerButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isOn() const noexcept { return toggleButton.getToggleState(); }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

private:
    juce::ToggleButton toggleButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    bool hovered = false;
    // True only between a mouseDown and the next mouseUp.
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE (ModulePowerButton)
};

/** The wide "BYPASS" switch of the Levels panel, bound to the plug-in's bypass parameter. */
class BypassButton : public juce::Component
{
public:
    BypassButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                  juce::LookAndFeel& toggleLookAndFeel);
    ~BypassButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isOn() const noexcept { return toggleButton.getToggleState(); }
    bool isHovered() const noexcept { return hovered; }

private:
    juce::ToggleButton toggleButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE (BypassButton)
};
} // namespace korvalin

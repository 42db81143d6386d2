#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace korvalin
{
/** A rotary knob bound to one float parameter, with its title and value read-out below. */
class KnobControl : public juce::Component
{
public:
    /** How the read-out shows the parameter's value. */
    enum class Format
    {
        decibels = 0,
        percent = 1,
        cutPercent = 2,
        highPassFrequency = 3,
        lowPassFrequency = 4
    };

    KnobControl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 const juce::String& title, Format format, int maxDiameter, juce::LookAndFeel& knobLookAndFeel);
    ~KnobControl() override;

    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

private:
    void updateValueLabel();

    int maxDiameter;
    juce::Slider slider;
    juce::Label titleLabel;
    juce::Label valueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (KnobControl)
};

/** The read-out text of a knob value (plain parameter units) in the given format. */
juce::String knobValueText (KnobControl::Format format, double value);
} // namespace korvalin

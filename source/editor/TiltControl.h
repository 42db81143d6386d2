#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace korvalin
{
/** The narrow vertical slider beside a Tame knob that sets its band's tilt. */
class TiltControl : public juce::Component
{
public:
    TiltControl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 juce::LookAndFeel& sliderLookAndFeel, juce::Component* popupHost);
    ~TiltControl() override;

    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (TiltControl)
};

/** The popup text of a tilt value in percent, e.g. "TILT +35%". */
juce::String tiltValueText (double value);
} // namespace korvalin

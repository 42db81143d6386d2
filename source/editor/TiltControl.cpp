/*
 * Builds a vertical slider bound to a tilt parameter, with a popup value in tiltValueText's
 * format, centred in the component at no more than 24 pixels wide.
 */
#include "TiltControl.h"

#include <cmath>

namespace korvalin
{
juce::String tiltValueText (double value)
{
    // e.g. 2.5 gives "TILT 2%", 3.5 gives "TILT +4%", and 0 gives "TILT 0%" with no sign.
    const auto n = static_cast<long long> (std::nearbyint (value)); // halves to even
    return "TILT " + juce::String (n > 0 ? "+" : "") + juce::String (n) + "%";
}

TiltControl::TiltControl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          juce::LookAndFeel& sliderLookAndFeel, juce::Component* popupHost)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&sliderLookAndFeel);
    // The popup shows while dragging and while hovering, inside popupHost, and hides 2000 ms after
    // the last change.
    slider.setPopupDisplayEnabled (true, true, popupHost, 2000);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

    // Replaces the parameter's own text function that the attachment installed.
    slider.textFromValueFunction = tiltValueText;

    // Alt-double-click resets to the default, converted from 0..1 to the parameter's own range; an
    // unknown ID simply gets no reset.
    if (auto* parameter = state.getParameter (parameterId))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
}

TiltControl::~TiltControl()
{
    // The look-and-feel belongs to the editor; never leave the slider pointing at it.
    slider.setLookAndFeel (nullptr);
}

void TiltControl::resized()
{
    // e.g. a 40-pixel-wide component gets a 24-pixel slider at x = 8.
    const auto sliderWidth = juce::jmin (getWidth(), 24);
    slider.setBounds ((getWidth() - sliderWidth) / 2, 0, sliderWidth, getHeight());
}
} // namespace korvalin

/*
 * Declares the look that paints the editor's rotary knobs and vertical tilt sliders and picks the
 * font of the sliders' value popup.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvalin
{
/** Paints the editor's knobs and tilt sliders and styles the sliders' value popup. */
class NativeControlsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NativeControlsLookAndFeel();
    ~NativeControlsLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // Reads the slider's mouse-button state for the pressed look, so the slider must repaint on
    // drag start and end for that look to show.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

    juce::Font getSliderPopupFont (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE (NativeControlsLookAndFeel)
};
} // namespace korvalin

/*
 * Builds a rotary knob whose slider is bound to a parameter through a SliderAttachment, with a
 * title and a value read-out beneath it. The constructor creates the attachment first and then
 * swaps in knobValueText as the slider's text function, so each value change refreshes the
 * read-out in the chosen format through updateValueLabel. resized stacks the read-out, the title
 * and the knob from the bottom up.
 */
#include "KnobControl.h"

#include "EditorStyle.h"

#include <cmath>

namespace korvalin
{
namespace
{
// Nearest integer, halves to the even neighbour.
long long roundHalfEven (double value)
{
    // std::nearbyint rounds in the current floating-point mode, which is round-to-nearest-even by
    // default: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    return static_cast<long long> (std::nearbyint (value));
}
} // namespace

// Both percent formats round to whole numbers. cutPercent adds a minus sign unless the rounded
// value is zero, so 12.4 reads "-12%" and 0.4 reads "0%".
juce::String knobValueText (KnobControl::Format format, double value)
{
    switch (format)
    {
        case KnobControl::Format::decibels:
            return juce::String (value, 1) + " dB";
        case KnobControl::Format::percent:
            return juce::String (roundHalfEven (value)) + "%";
        case KnobControl::Format::cutPercent:
        {
            const auto n = roundHalfEven (value);
            return n == 0 ? juce::String ("0%") : "-" + juce::String (n) + "%";
        }
        case KnobControl::Format::highPassFrequency:
            // Same threshold as the filter's "off" test, so "Off" means the filter is out.
            if (static_cast<float> (value) <= 20.5f)
                return "Off";
            return juce::String (roundHalfEven (value)) + " Hz";
        case KnobControl::Format::lowPassFrequency:
            // This is the top-of-range mirror of the high-pass case: values at or above 19995 Hz
            // read "Off", and lower values show the rounded frequency.
            if (static_cast<float> (value) >= 19995.0f)
                return "Off";
            return juce::String (roundHalfEven (value)) + " Hz";
    }
    // Reached only for a format value outside the enumerators.
    return {};
}

KnobControl::KnobControl (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          const juce::String& title, Format format, int maximumDiameter,
                          juce::LookAndFeel& knobLookAndFeel)
    : maxDiameter (maximumDiameter)
{
    titleLabel.setText (title.toUpperCase(), juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, mutedTextColour);
    titleLabel.setFont (uiFont (9.0f, true));
    titleLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (titleLabel);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, mutedTextColour);
    valueLabel.setFont (monoFont (10.0f));
    valueLabel.setMinimumHorizontalScale (1.0f);
    valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The sweep runs from 1.25π to 2.75π radians, which is 270 degrees with the gap at the bottom.
    // The final true stops a drag at either end instead of wrapping round.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setLookAndFeel (&knobLookAndFeel);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

    // Replaces the parameter's own text function that the attachment installed.
    slider.textFromValueFunction = [format] (double value) { return knobValueText (format, value); };

    // A double-click, or a click with Alt held, returns the knob to the parameter's default,
    // converted from normalised 0..1 to plain units. An unknown id leaves this unset.
    if (auto* parameter = state.getParameter (parameterId))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);

    slider.onValueChange = [this] { updateValueLabel(); };
    // The look-and-feel draws a pressed knob differently; show it from mouse-down.
    slider.onDragStart = [this] { slider.repaint(); };
    slider.onDragEnd = [this] { slider.repaint(); };

    // Fills the read-out once, because onValueChange fires only on later changes.
    updateValueLabel();
}

KnobControl::~KnobControl()
{
    // The look-and-feel belongs to the editor; never leave the slider pointing at it.
    slider.setLookAndFeel (nullptr);
}

// Lays out from the bottom: a 14 px read-out, a 14 px title, then the largest square that fits the
// width, maxDiameter and the height left. For 80 x 100 with maxDiameter 60, the knob is 60 px at
// (10, 5), 1 px above centre in the 72 px left.
void KnobControl::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto valueHeight = juce::jmin (h, 14);
    valueLabel.setBounds (0, h - valueHeight, w, valueHeight);

    const auto rest = h - valueHeight;
    const auto titleHeight = juce::jmin (rest, 14);
    titleLabel.setBounds (0, rest - titleHeight, w, titleHeight);

    const auto freeHeight = rest - titleHeight;
    const auto diameter = juce::jmin (w, maxDiameter, freeHeight);
    slider.setBounds ((w - diameter) / 2, (freeHeight - diameter) / 2 - 1, diameter, diameter);
}

void KnobControl::updateValueLabel()
{
    valueLabel.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}
} // namespace korvalin

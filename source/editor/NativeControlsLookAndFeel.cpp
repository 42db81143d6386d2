/*
 * Paints the knob and tilt-slider graphics in the editor's accent colours and sets the tooltip and
 * value-bubble colours. drawRotarySlider builds the knob in layers: a track arc and value arc with
 * eleven tick dots, then a shaded body and a pointer at the value angle, with parts brightened
 * while the mouse is down. drawLinearSlider draws a vertical track filled from its centre to the
 * thumb.
 */
#include "NativeControlsLookAndFeel.h"

#include "EditorStyle.h"

namespace korvalin
{
namespace
{
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float width)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

NativeControlsLookAndFeel::NativeControlsLookAndFeel()
{
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::black.withAlpha (0.88f));
    setColour (juce::BubbleComponent::outlineColourId, accentWithAlpha (0.35f));
    setColour (juce::TooltipWindow::textColourId, textColour);
}

NativeControlsLookAndFeel::~NativeControlsLookAndFeel() = default;

void NativeControlsLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float proportion, float startAngle, float endAngle,
                                                  juce::Slider& slider)
{
    // All radii scale with the smaller side. For a 60 px knob the arc radius is 27.5, the arc
    // width 2.52, the body radius 21, the tick radius 24.25 (between arc and body) and the dot
    // radius 1.
    const auto size = static_cast<float> (juce::jmin (width, height));
    const auto cx = static_cast<float> (x) + static_cast<float> (width) / 2.0f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) / 2.0f;

    const auto angleRange = endAngle - startAngle;
    const auto valueAngle = startAngle + proportion * angleRange;

    const auto arcRadius = size / 2.0f - 2.5f;
    const auto arcWidth = juce::jmax (0.042f * size, 2.0f);
    const auto bodyRadius = size / 2.0f - 9.0f;
    const auto tickRadius = bodyRadius + (arcRadius - bodyRadius) / 2.0f;
    const auto dotRadius = juce::jmax (0.016f * size, 1.0f);
    const auto pressed = slider.isMouseButtonDown();
    // Below 0.001 the knob counts as at its minimum and draws no value arc or halo, only the grey
    // track.
    const auto hasValue = proportion > 0.001f;

    g.setColour (juce::Colour (0xff333333u));
    strokeArc (g, cx, cy, arcRadius, startAngle, endAngle, arcWidth);

    if (hasValue && pressed)
    {
        g.setColour (accentWithAlpha (0.3f));
        // While pressed, a translucent band 2.6 times the arc width goes under the value arc as a
        // halo.
        strokeArc (g, cx, cy, arcRadius, startAngle, valueAngle, 2.6f * arcWidth);
    }

    if (hasValue)
    {
        const auto top = pressed ? accentColour.brighter (0.45f) : accentColour.brighter (0.22f);
        const auto bottom = pressed ? accentColour.darker (0.10f) : accentColour.darker (0.28f);
        g.setGradientFill (juce::ColourGradient (top, cx, cy - arcRadius, bottom, cx, cy + arcRadius, false));
        strokeArc (g, cx, cy, arcRadius, startAngle, valueAngle, arcWidth);
    }

    // Eleven dots sit at tenths of the sweep. A dot is lit when its angle is at or before the
    // value angle, with 0.001 rad of slack so a dot exactly at the value stays lit.
    for (int i = 0; i <= 10; ++i)
    {
        const auto tickAngle = startAngle + (static_cast<float> (i) / 10.0f) * angleRange;
        const auto centre = polarPoint (cx, cy, tickRadius, tickAngle);
        g.setColour (tickAngle <= valueAngle + 0.001f ? accentWithAlpha (0.7f)
                                                      : juce::Colours::white.withAlpha (0.16f));
        g.fillEllipse (centre.x - dotRadius, centre.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shadow is the body circle shifted 2 px down, under the body drawn next.
    g.fillEllipse (cx - bodyRadius, cy + 2.0f - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

    // A radial gradient centred 0.55 body radius above the centre and reaching the bottom edge, so
    // the upper part reads as lit.
    juce::ColourGradient body (juce::Colour (0xff2a2a2au), cx, cy - 0.55f * bodyRadius,
                               juce::Colour (0xff0e0e0eu), cx, cy + bodyRadius, true);
    body.addColour (0.6, juce::Colour (0xff1c1c1cu));
    g.setGradientFill (body);
    g.fillEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

    const auto capRadius = bodyRadius - 2.0f;
    g.setColour (juce::Colour (0xff1a1a1au));
    g.fillEllipse (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius, 1.0f);

    const auto highlightY = cy - capRadius + 1.0f;
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawLine (cx - capRadius / 2.0f, highlightY, cx + capRadius / 2.0f, highlightY, 1.0f);

    // The pointer runs from 22% to 86% of the body radius along the value angle. A wider black
    // stroke underneath outlines it.
    const auto pointerStart = polarPoint (cx, cy, 0.22f * bodyRadius, valueAngle);
    const auto pointerEnd = polarPoint (cx, cy, 0.86f * bodyRadius, valueAngle);
    const juce::Line<float> pointer (pointerStart, pointerEnd);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (pointer, juce::jmax (0.05f * size, 2.6f));
    g.setColour (pressed ? accentColour.brighter (0.4f) : accentColour);
    g.drawLine (pointer, juce::jmax (0.034f * size, 1.8f));
}

void NativeControlsLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPos, float, float,
                                                  juce::Slider::SliderStyle, juce::Slider&)
{
    // Assumes a vertical track and ignores the style. The track is 6 px wide, centred
    // horizontally, and spans the height less 4 px at each end.
    const auto cx = static_cast<float> (x) + static_cast<float> (width) / 2.0f;
    const auto top = static_cast<float> (y) + 4.0f;
    const auto bottom = static_cast<float> (y) + static_cast<float> (height) - 4.0f;
    const auto trackLeft = cx - 3.0f;
    const auto trackLength = bottom - top;
    const auto middle = (top + bottom) / 2.0f;

    // sliderPos is the thumb's pixel y, clamped into the track. With y 0 and height 100, the track
    // runs 4..96 with its middle at 50, and sliderPos 30 fills 30..50.
    const auto thumbY = sliderPos < top ? top : juce::jmin (bottom, sliderPos);
    const auto thumbWidth = juce::jmin (18.0f, static_cast<float> (width));
    const auto thumbLeft = cx - thumbWidth / 2.0f;
    const auto thumbTop = thumbY - 4.5f;

    g.setColour (juce::Colour (0xff343434u));
    g.fillRoundedRectangle (trackLeft, top, 6.0f, trackLength, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (trackLeft + 0.5f, top + 0.5f, 5.0f, juce::jmax (trackLength - 1.0f, 0.0f), 3.0f, 1.0f);

    // The fill runs from the centre (zero tilt) to the thumb.
    const auto fillDistance = std::abs (thumbY - middle);
    // There is no fill within half a pixel of the centre, so a centred slider shows only the
    // centre mark.
    if (fillDistance > 0.5f)
    {
        g.setGradientFill (juce::ColourGradient (accentColour.brighter (0.18f), cx, top,
                                                 accentColour.darker (0.25f), cx, bottom, false));
        g.fillRoundedRectangle (trackLeft, juce::jmin (thumbY, middle), 6.0f, fillDistance, 3.0f);
    }

    g.setColour (colourFromBytes (225, 227, 232, 0.4f));
    g.fillRect (cx - 5.5f, middle - 0.5f, 11.0f, 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The thumb is 9 px tall, centred on thumbY and at most 18 px wide. It has a shadow 1 px
    // lower, a dark gradient, a faint rim and an accent line across its middle.
    g.fillRoundedRectangle (thumbLeft, thumbTop + 1.0f, thumbWidth, 9.0f, 2.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3c3cu), thumbLeft, thumbTop,
                                             juce::Colour (0xff151515u), thumbLeft, thumbTop + 9.0f, false));
    g.fillRoundedRectangle (thumbLeft, thumbTop, thumbWidth, 9.0f, 2.5f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (thumbLeft + 0.5f, thumbTop + 0.5f, juce::jmax (thumbWidth - 1.0f, 0.0f), 8.0f, 2.5f, 1.0f);

    g.setColour (accentColour);
    g.fillRect (thumbLeft + 3.0f, thumbY - 0.6f, thumbWidth - 6.0f, 1.2f);
}

// The drag popup uses the same monoFont as the knob read-outs, at size 13.
juce::Font NativeControlsLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return monoFont (13.0f);
}
} // namespace korvalin

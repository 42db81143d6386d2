/*
 * Covers the value formatter knobValueText and the KnobControl component, which binds a rotary
 * slider and two labels to one parameter of a test processor's state by ID. The tests change the
 * parameter from the processor side and read the labels. They drive the slider with synthetic
 * mouse events and read the parameter back. They check layout rectangles at several sizes, and
 * sample rendered pixels on the dial's arc, ticks and pointer using polarPoint geometry.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/KnobControl.h"
#include "editor/NativeControlsLookAndFeel.h"

namespace korvalin
{
namespace
{
using Format = KnobControl::Format;

// The cases pin the rounding and the cut-offs. Percent rounds halves to the even neighbour, and
// cutPercent negates the rounded value but shows 0.4 as "0%". High-pass shows "Off" up to 20.5 and
// Hz from 21, and low-pass shows "Off" from 19995. An enum value outside the named ones gives an
// empty string.
TEST (KnobValueText, FormatsEveryKind)
{
    const struct
    {
        Format format;
        double value;
        const char* text;
    } cases[] = {
        { Format::decibels, -18.0, "-18.0 dB" },
        { Format::decibels, 0.0, "0.0 dB" },
        { Format::decibels, 6.5, "6.5 dB" },
        { Format::decibels, -6.5, "-6.5 dB" },
        { Format::percent, -35.0, "-35%" },
        { Format::percent, 35.0, "35%" },
        { Format::percent, 100.0, "100%" },
        { Format::percent, 2.5, "2%" }, // halves go to the even neighbour
        { Format::percent, 3.5, "4%" },
        { Format::cutPercent, 0.0, "0%" },
        { Format::cutPercent, 0.4, "0%" },
        { Format::cutPercent, 1.0, "-1%" },
        { Format::cutPercent, 35.0, "-35%" },
        { Format::highPassFrequency, 20.0, "Off" },
        { Format::highPassFrequency, 20.5, "Off" },
        { Format::highPassFrequency, 21.0, "21 Hz" },
        { Format::highPassFrequency, 60.0, "60 Hz" },
        { Format::highPassFrequency, 500.0, "500 Hz" },
        { Format::lowPassFrequency, 4000.0, "4000 Hz" }, // always Hz, never kHz
        { Format::lowPassFrequency, 19990.0, "19990 Hz" },
        { Format::lowPassFrequency, 19995.0, "Off" },
        { Format::lowPassFrequency, 20000.0, "Off" },
        { static_cast<Format> (7), 10.0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobValueText (c.format, c.value), juce::String (c.text))
            << "format " << static_cast<int> (c.format) << ", value " << c.value;
}

class KnobControlTest : public ::testing::Test
{
protected:
    test::WidgetTestProcessor processor;
    // The slider uses this very object, as the identity check below shows, so it must outlive
    // every knob built on it.
    NativeControlsLookAndFeel lookAndFeel;
};

TEST_F (KnobControlTest, ShowsTitleAndCurrentValueAndFollowsTheParameter)
{
    // The trailing number acts as the dial's maximum diameter: 50 caps the dial at 50 pixels in
    // the layout test, and 90 lets it reach 90 pixels in the drawing test.
    KnobControl knob (processor.state, "EQ_HPF_FREQ", "HPF Freq", Format::highPassFrequency, 90, lookAndFeel);
    // The title is shown upper-cased, and the value label starts from the parameter's current
    // value of 60.
    EXPECT_EQ (knob.getTitleLabel().getText(), "HPF FREQ");
    EXPECT_EQ (knob.getValueLabel().getText(), "60 Hz");
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 60.0);

    // Host automation or a preset load reaches the read-out without user action.
    processor.setPlainValue ("EQ_HPF_FREQ", 20.0f);
    EXPECT_EQ (knob.getValueLabel().getText(), "Off");
    processor.setPlainValue ("EQ_HPF_FREQ", 21.0f);
    EXPECT_EQ (knob.getValueLabel().getText(), "21 Hz");

    EXPECT_EQ (knob.getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (&knob.getSlider().getLookAndFeel(), &lookAndFeel);
    const auto rotary = knob.getSlider().getRotaryParameters();
    // The sweep runs from 1.25π to 2.75π: 270 degrees through the top, leaving the gap at the
    // bottom. These are the angles the drawing test samples for the first and last ticks.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269907f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393795f);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST_F (KnobControlTest, LayoutStacksKnobTitleAndValue)
{
    KnobControl knob (processor.state, "EQ_INPUT_LEVEL", "Input", Format::decibels, 50, lookAndFeel);
    knob.setSize (60, 72);
    // Both labels are 14 pixels high and stacked at the bottom, the value below the title. The
    // dial takes the 44 pixels left above them, centred at x 8.
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (0, 58, 60, 14));
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 44, 60, 14));
    // Both expected dial rectangles fit centring in the space above the labels and then one pixel
    // higher. Here that is (44 − 44) / 2 − 1 = −1, and in the taller cell (90 − 50) / 2 − 1 = 19.
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (8, -1, 44, 44));

    knob.setSize (112, 118); // an "HPF Freq" cell, capped by the maximum diameter
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (31, 19, 50, 50));

    // With only 20 pixels, the value label keeps its 14, the title gets the remaining 6, and
    // nothing is left for the dial.
    knob.setSize (40, 20); // too low for a dial: value first, then title, knob 0
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (0, 6, 40, 14));
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 40, 6));
    EXPECT_EQ (knob.getSlider().getWidth(), 0);
}

TEST_F (KnobControlTest, DoubleClickAndAltClickReturnToTheDefault)
{
    KnobControl knob (processor.state, "EQ_CHUG_RANGE", "Range", Format::percent, 84, lookAndFeel);
    knob.setSize (112, 108);
    auto& slider = knob.getSlider();

    processor.setPlainValue ("EQ_CHUG_RANGE", 80.0f);
    EXPECT_EQ (knob.getValueLabel().getText(), "80%");
    // A double-click with click count 2 resets the parameter to 50, the default the test expects,
    // and the label follows.
    slider.mouseDoubleClick (test::mouseEvent (slider, test::centreOf (slider), {}, false, 2));
    EXPECT_FLOAT_EQ (processor.plainValue ("EQ_CHUG_RANGE"), 50.0f);
    EXPECT_EQ (knob.getValueLabel().getText(), "50%");

    processor.setPlainValue ("EQ_CHUG_RANGE", 10.0f);
    const auto altLeft = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    // Alt with the left button resets the parameter too, here from 10 back to 50.
    slider.mouseDown (test::mouseEvent (slider, test::centreOf (slider), altLeft));
    slider.mouseUp (test::mouseEvent (slider, test::centreOf (slider), altLeft));
    EXPECT_FLOAT_EQ (processor.plainValue ("EQ_CHUG_RANGE"), 50.0f);
}

TEST_F (KnobControlTest, DragMovesTheParameter)
{
    KnobControl knob (processor.state, "EQ_RUMBLE_GAIN", "Rumble", Format::cutPercent, 84, lookAndFeel);
    knob.setSize (80, 108);
    auto& slider = knob.getSlider();
    const auto from = test::centreOf (slider);
    // Dragging 60 pixels up under the horizontal-vertical drag style raises the value. The check
    // only needs it to end above 5.
    const auto to = from + juce::Point<float> (0.0f, -60.0f); // upwards raises the value
    slider.mouseDown (test::mouseEvent (slider, from));
    slider.mouseDrag (test::mouseEvent (slider, to, juce::ModifierKeys::leftButtonModifier, true, 1, from));
    slider.mouseUp (test::mouseEvent (slider, to, juce::ModifierKeys::leftButtonModifier, true, 1, from));
    const auto value = processor.plainValue ("EQ_RUMBLE_GAIN");
    EXPECT_GT (value, 5.0f);
    // The label must show exactly the formatter's text for the stored value, so the label and
    // knobValueText agree.
    EXPECT_EQ (knob.getValueLabel().getText(), knobValueText (Format::cutPercent, value));
}

TEST_F (KnobControlTest, ReadOutTakesNoClicks)
{
    KnobControl knob (processor.state, "EQ_INPUT_LEVEL", "Input", Format::decibels, 50, lookAndFeel);
    knob.setSize (60, 72);
    const auto onValue = knob.getValueLabel().getBounds().getCentre();
    // Hit-testing at the label's centre does not return the label, so it takes no clicks, and the
    // label holds no child components.
    EXPECT_NE (knob.getComponentAt (onValue), &knob.getValueLabel());
    EXPECT_EQ (knob.getValueLabel().getNumChildComponents(), 0);
}

TEST_F (KnobControlTest, UnknownParameterLeavesTheKnobUnbound)
{
    // With an ID absent from the state, the slider gets no double-click return and the label
    // formats a value of 0.
    KnobControl knob (processor.state, "EQ_NOT_THERE", "Ghost", Format::decibels, 50, lookAndFeel);
    EXPECT_FALSE (knob.getSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (knob.getValueLabel().getText(), "0.0 dB"); // the format still applies
}

// Centre of the dial in the knob's coordinates, and a point on the arc at an angle.
juce::Point<int> arcPixel (KnobControl& knob, float radius, float angle)
{
    // Rounds to whole pixels so the result can index getPixelAt. Angles follow polarPoint: 0 at
    // twelve o'clock, turning clockwise.
    const auto dial = knob.getSlider().getBounds().toFloat();
    return polarPoint (dial.getCentreX(), dial.getCentreY(), radius, angle).roundToInt();
}

TEST_F (KnobControlTest, DrawingShowsTheValueArcOnlyAboveTheMinimum)
{
    KnobControl knob (processor.state, "EQ_HPF_FREQ", "HPF Freq", Format::highPassFrequency, 90, lookAndFeel);
    knob.setSize (112, 118);
    ASSERT_EQ (knob.getSlider().getWidth(), 90);

    const auto pi = juce::MathConstants<float>::pi;
    // With the 90-pixel dial, the arc sits 2.5 pixels inside the 45-pixel radius and the ticks lie
    // further in at 39.25. Angle 2π is the top of the dial.
    const auto arcRadius = 42.5f;
    const auto tickRadius = 39.25f;
    const auto top = arcPixel (knob, arcRadius, 2.0f * pi);
    const auto firstTick = arcPixel (knob, tickRadius, 1.25f * pi);
    const auto lastTick = arcPixel (knob, tickRadius, 2.75f * pi);

    processor.setPlainValue ("EQ_HPF_FREQ", 20.0f);
    const auto atMinimum = test::renderAndKeep (knob, "knob-hpf-minimum");
    // Track colour on top of the arc, no red anywhere on the arc, but the first tick is lit.
    EXPECT_TRUE (test::near (atMinimum.getPixelAt (top.x, top.y), juce::Colour (0xff333333u), 4))
        << atMinimum.getPixelAt (top.x, top.y).toDisplayString (true);
    int redOnArc = 0;
    // Samples 101 evenly spaced points over the full 1.5π sweep, so any red stretch of arc is
    // caught.
    for (int i = 0; i <= 100; ++i)
    {
        const auto p = arcPixel (knob, arcRadius, 1.25f * pi + 1.5f * pi * static_cast<float> (i) / 100.0f);
        redOnArc += test::isReddish (atMinimum.getPixelAt (p.x, p.y)) ? 1 : 0;
    }
    EXPECT_EQ (redOnArc, 0);
    EXPECT_TRUE (test::isReddish (atMinimum.getPixelAt (firstTick.x, firstTick.y)));
    EXPECT_FALSE (test::isReddish (atMinimum.getPixelAt (lastTick.x, lastTick.y)));
    EXPECT_EQ (atMinimum.getPixelAt (0, 100).getARGB(), 0xff000000u) << "nothing but labels at the side";

    processor.setPlainValue ("EQ_HPF_FREQ", 500.0f);
    const auto atMaximum = test::renderAndKeep (knob, "knob-hpf-maximum");
    EXPECT_TRUE (test::isReddish (atMaximum.getPixelAt (top.x, top.y)));
    for (int i = 0; i <= 10; ++i)
    {
        // The eleven ticks are spaced 0.15π apart, so tick 10 lands on the end angle 2.75π. At the
        // maximum every one is lit.
        const auto tick = arcPixel (knob, tickRadius, 1.25f * pi + 0.15f * pi * static_cast<float> (i));
        EXPECT_TRUE (test::isReddish (atMaximum.getPixelAt (tick.x, tick.y))) << "tick " << i;
    }

    // The pointer at the maximum points to lower right, at the minimum to lower left.
    const auto pointerAtMax = arcPixel (knob, 0.6f * 36.0f, 2.75f * pi);
    const auto pointerAtMin = arcPixel (knob, 0.6f * 36.0f, 1.25f * pi);
    EXPECT_TRUE (test::isReddish (atMaximum.getPixelAt (pointerAtMax.x, pointerAtMax.y)));
    EXPECT_TRUE (test::isReddish (atMinimum.getPixelAt (pointerAtMin.x, pointerAtMin.y)));
    EXPECT_FALSE (test::isReddish (atMaximum.getPixelAt (pointerAtMin.x, pointerAtMin.y)));
}

TEST_F (KnobControlTest, BalanceKnobRendersAtItsSize)
{
    KnobControl knob (processor.state, "EQ_INPUT_LEVEL", "Input", Format::decibels, 50, lookAndFeel);
    knob.setSize (60, 72);
    processor.setPlainValue ("EQ_INPUT_LEVEL", 6.5f);
    const auto image = test::renderAndKeep (knob, "knob-input");
    EXPECT_EQ (knob.getValueLabel().getText(), "6.5 dB");
    // The caption and read-out draw in the muted text colour somewhere in their strips.
    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.6f; };
    // These strips are the title and value rectangles from the 60 × 72 layout test.
    EXPECT_GT (test::countPixels (image, { 0, 44, 60, 14 }, light), 5);
    EXPECT_GT (test::countPixels (image, { 0, 58, 60, 14 }, light), 5);
}
} // namespace
} // namespace korvalin

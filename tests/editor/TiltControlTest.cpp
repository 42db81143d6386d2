/*
 * Tests the tilt value text, the TiltControl that wraps a vertical slider bound to a parameter,
 * and the NativeControlsLookAndFeel that draws it. The fixture places the control 40 × 86 inside a
 * 200 × 200 host, and the host is passed to the control; the press test shows the value bubble
 * appears there. Tests move the parameter through the processor and read back the slider's value,
 * text and bounds, or sample pixels along the track column. The look-and-feel tests call the draw
 * methods straight into images.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/NativeControlsLookAndFeel.h"
#include "editor/TiltControl.h"

namespace korvalin
{
namespace
{
// By these cases, halves round to the even neighbour (0.5 → 0, 1.5 → +2, -2.5 → -2), zero carries
// no sign and positives get a plus.
TEST (TiltValueText, SignedRoundedPercent)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        { 35.0, "TILT +35%" }, { 0.0, "TILT 0%" },   { -40.0, "TILT -40%" }, { 1.0, "TILT +1%" },
        { 0.5, "TILT 0%" },    { 1.5, "TILT +2%" },  { -2.5, "TILT -2%" },   { -0.4, "TILT 0%" },
        { 100.0, "TILT +100%" }, { -100.0, "TILT -100%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tiltValueText (c.value), juce::String (c.text)) << c.value;
}

class TiltControlTest : public ::testing::Test
{
protected:
    TiltControlTest()
    {
        host.setSize (200, 200);
        host.addAndMakeVisible (tilt);
        // 40 wide, so a 24-wide slider column is centred at x (40 - 24) / 2 = 8.
        tilt.setBounds (80, 40, 40, 86);
    }

    test::WidgetTestProcessor processor;
    NativeControlsLookAndFeel lookAndFeel;
    juce::Component host;
    // Members are built in declaration order, so the processor, look-and-feel and host already
    // exist when the control is constructed from them.
    TiltControl tilt { processor.state, "EQ_RUMBLE_TILT", lookAndFeel, &host };
};

TEST_F (TiltControlTest, SliderIsACentredColumnAtMost24Wide)
{
    auto& slider = tilt.getSlider();
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (8, 0, 24, 86));
    tilt.setSize (20, 60);
    // Narrower than 24, the slider takes the control's full width.
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 20, 60));

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getMaximum(), 100.0);
    EXPECT_EQ (slider.getMinimum(), -100.0);
}

TEST_F (TiltControlTest, FollowsTheParameterAndFormatsThePopupText)
{
    processor.setPlainValue ("EQ_RUMBLE_TILT", 35.0f);
    auto& slider = tilt.getSlider();
    EXPECT_DOUBLE_EQ (slider.getValue(), 35.0);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "TILT +35%");
}

TEST_F (TiltControlTest, DoubleClickRecentres)
{
    processor.setPlainValue ("EQ_RUMBLE_TILT", -60.0f);
    auto& slider = tilt.getSlider();
    // The event carries a click count of 2, which must return the tilt to 0.
    slider.mouseDoubleClick (test::mouseEvent (slider, test::centreOf (slider), {}, false, 2));
    EXPECT_FLOAT_EQ (processor.plainValue ("EQ_RUMBLE_TILT"), 0.0f);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "TILT 0%");
}

TEST_F (TiltControlTest, PressShowsTheValueBubbleInTheHost)
{
    auto& slider = tilt.getSlider();
    const auto childrenBefore = host.getNumChildComponents();
    // Presses at the column's centre, on the position of value 0, so the press alone does not move
    // the value.
    const auto at = juce::Point<float> (12.0f, static_cast<float> (slider.getPositionOfValue (0.0)));
    slider.mouseDown (test::mouseEvent (slider, at));
    // The bubble is added as a child of the host at mouse-down, before any move.
    EXPECT_EQ (host.getNumChildComponents(), childrenBefore + 1) << "bubble at mouse-down, before any move";

    const auto to = at + juce::Point<float> (0.0f, -30.0f);
    // Drags 30 px upwards from the press point, which must raise the tilt.
    slider.mouseDrag (test::mouseEvent (slider, to, juce::ModifierKeys::leftButtonModifier, true, 1, at));
    slider.mouseUp (test::mouseEvent (slider, to, juce::ModifierKeys::leftButtonModifier, true, 1, at));
    EXPECT_GT (processor.plainValue ("EQ_RUMBLE_TILT"), 0.0f) << "upwards is a positive tilt";
}

TEST_F (TiltControlTest, UnknownParameterLeavesTheSliderUnbound)
{
    TiltControl ghost (processor.state, "EQ_NOT_THERE", lookAndFeel, &host);
    // Without a parameter, no double-click return value is set, but the text still formats.
    EXPECT_FALSE (ghost.getSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (ghost.getSlider().getTextFromValue (0.0), "TILT 0%");
}

int redInColumn (const juce::Image& image, int x, int fromY, int toY)
{
    // Counts reddish pixels in the one-pixel column x, from fromY up to but not including toY.
    return test::countPixels (image, { x, fromY, 1, toY - fromY }, test::isReddish);
}

TEST_F (TiltControlTest, ValueFillRunsFromTheMiddleToTheThumb)
{
    auto& slider = tilt.getSlider();
    // Track column: the slider is 24 wide at x 8 of the control, the track 6 wide around its centre.
    const int trackX = 8 + 12 - 2;

    processor.setPlainValue ("EQ_RUMBLE_TILT", 0.0f);
    const auto centred = test::renderAndKeep (tilt, "tilt-zero");
    const auto middle = slider.getPositionOfValue (0.0);
    // Only the thumb's accent line near the middle; no fill above or below it.
    EXPECT_EQ (redInColumn (centred, trackX, 0, static_cast<int> (middle) - 6), 0);
    EXPECT_EQ (redInColumn (centred, trackX, static_cast<int> (middle) + 7, 86), 0);
    // The unfilled track is dark grey.
    EXPECT_TRUE (test::near (centred.getPixelAt (trackX, 20), juce::Colour (0xff343434u), 3))
        << centred.getPixelAt (trackX, 20).toDisplayString (true);

    // At the maximum the fill runs from the middle up to the thumb at the track's top end.
    processor.setPlainValue ("EQ_RUMBLE_TILT", 100.0f);
    const auto atTop = test::renderAndKeep (tilt, "tilt-maximum");
    const auto thumbAtTop = static_cast<int> (slider.getPositionOfValue (100.0));
    const auto fillTop = thumbAtTop + 10; // below the thumb and its shadow
    const auto fillBottom = static_cast<int> (middle) - 1;
    // Every row between the thumb and the middle must be red, with no gaps.
    EXPECT_EQ (redInColumn (atTop, trackX, fillTop, fillBottom), fillBottom - fillTop);
    EXPECT_EQ (redInColumn (atTop, trackX, static_cast<int> (middle) + 2, 86), 0);
    // Nothing red above the thumb at the maximum.
    EXPECT_EQ (redInColumn (atTop, trackX, 0, thumbAtTop - 6), 0) << "the thumb never leaves the track";

    processor.setPlainValue ("EQ_RUMBLE_TILT", -50.0f);
    const auto below = test::renderAndKeep (tilt, "tilt-negative");
    const auto thumbBelow = static_cast<int> (slider.getPositionOfValue (-50.0));
    EXPECT_EQ (redInColumn (below, trackX, 0, static_cast<int> (middle) - 1), 0);
    // Rows middle + 1 up to thumbBelow - 5 number thumbBelow - 6 - middle, so every one of them
    // must be red.
    EXPECT_EQ (redInColumn (below, trackX, static_cast<int> (middle) + 1, thumbBelow - 5), thumbBelow - 6 - static_cast<int> (middle));
    EXPECT_EQ (redInColumn (below, trackX, thumbBelow + 6, 86), 0);
}

TEST (NativeControlsLookAndFeel, ColoursAndPopupFont)
{
    NativeControlsLookAndFeel lookAndFeel;
    // Slider text boxes get no outline, and bubbles a translucent black back with a translucent
    // red outline.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId).getARGB(), 0xe0000000u);
    EXPECT_EQ (lookAndFeel.findColour (juce::BubbleComponent::outlineColourId).getARGB(), 0x59f21d24u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::textColourId).getARGB(), 0xfff4f6f8u);

    juce::Slider slider;
    const auto font = lookAndFeel.getSliderPopupFont (slider);
    EXPECT_FLOAT_EQ (font.getHeight(), 16.25f);
    // The popup font must use the shared embedded monospace typeface object itself.
    EXPECT_EQ (font.getTypefacePtr(), getFonts().jetBrainsMono);
}

TEST (NativeControlsLookAndFeel, NarrowTrackGetsAThumbAsWideAsTheArea)
{
    NativeControlsLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 30, 60, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Track area 12 wide at x 9, value at the top end.
        lookAndFeel.drawLinearSlider (g, 9, 0, 12, 60, 4.0f, 56.0f, 4.0f, juce::Slider::LinearVertical, slider);
    }
    // Thumb (dark grey with a lighter edge) spans exactly x 9 to 20 at its row; outside stays black.
    EXPECT_EQ (image.getPixelAt (7, 2).getARGB(), 0xff000000u);
    // Pixels at x 9 and 20 carry ink while x 7 and 22 stay black, so at its row the thumb spans
    // exactly the 12-px area.
    EXPECT_EQ (image.getPixelAt (22, 2).getARGB(), 0xff000000u);
    EXPECT_NE (image.getPixelAt (9, 2).getARGB(), 0xff000000u);
    EXPECT_NE (image.getPixelAt (20, 2).getARGB(), 0xff000000u);
}

TEST (NativeControlsLookAndFeel, KnobInAWideAreaIsCentredAndSizedByTheShorterSide)
{
    NativeControlsLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 150, 50, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Position 1.0 puts the value at the end angle, so the value arc sweeps across the top of
        // the knob.
        lookAndFeel.drawRotarySlider (g, 0, 0, 150, 50, 1.0f, 1.25f * juce::MathConstants<float>::pi,
                                      2.75f * juce::MathConstants<float>::pi, slider);
    }
    test::writeArtefact (image, "knob-wide-area.png");
    // Size 50: arc radius 22.5 around (75, 25); nothing beyond x 75 +- 25.
    EXPECT_TRUE (test::isReddish (image.getPixelAt (75, 3)));
    // The 49 columns on each side beyond 75 ± 25 must stay plain black.
    EXPECT_EQ (test::countPixels (image, { 0, 0, 49, 50 }, [] (juce::Colour c) { return c.getARGB() != 0xff000000u; }), 0);
    EXPECT_EQ (test::countPixels (image, { 101, 0, 49, 50 }, [] (juce::Colour c) { return c.getARGB() != 0xff000000u; }), 0);
}
} // namespace
} // namespace korvalin

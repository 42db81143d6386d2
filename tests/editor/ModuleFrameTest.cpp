/*
 * Tests ModuleFrame through synthetic mouse events, repaint counting and rendered images. The
 * right-press tests check that onHeaderClick runs once per press anywhere on the frame, and that
 * an empty callback is skipped. setPowered must repaint only on a real change, while setHasPower
 * never repaints. The render tests sample fixed pixels to check the accent underline, the title
 * casing and colour, and a narrow frame.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/ModuleFrame.h"

namespace korvalin
{
namespace
{
// Shared by every synthetic right-button event below.
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

TEST (ModuleFrame, RightPressRunsTheCallbackOncePerPress)
{
    ModuleFrame frame ("Filters", false, false);
    frame.setSize (160, 404);
    int calls = 0;
    frame.onHeaderClick = [&calls] { ++calls; };

    // The callback runs on the press, not the release; a body point (80, 200) and a title-row
    // point (20, 15) both count.
    frame.mouseDown (test::mouseEvent (frame, { 80.0f, 200.0f }, rightButton));
    EXPECT_EQ (calls, 1);
    frame.mouseUp (test::mouseEvent (frame, { 80.0f, 200.0f }, rightButton));
    EXPECT_EQ (calls, 1) << "the release does nothing";
    frame.mouseDown (test::mouseEvent (frame, { 20.0f, 15.0f }, rightButton)); // title row too
    EXPECT_EQ (calls, 2);

    // A left click leaves the count at 2.
    test::click (frame); // left button
    EXPECT_EQ (calls, 2);
}

TEST (ModuleFrame, RightPressWithoutCallbackDoesNothing)
{
    ModuleFrame levels ("Levels", false, false);
    levels.setHasPower (false);
    levels.setSize (188, 404);
    // Created after setHasPower, so only repaints caused by the right press are counted.
    auto& repaints = test::RepaintCounter::watch (levels);

    // An empty callback must not be called (std::function would throw), nor change or repaint the frame.
    EXPECT_NO_THROW (levels.mouseDown (test::mouseEvent (levels, { 90.0f, 200.0f }, rightButton)));
    EXPECT_EQ (repaints.count, 0);
    EXPECT_TRUE (levels.isPowered());
    EXPECT_FALSE (levels.getHasPower());

    // A callback that is taken away again is no longer called.
    int calls = 0;
    levels.onHeaderClick = [&calls] { ++calls; };
    // Assigning nullptr empties the std::function again.
    levels.onHeaderClick = nullptr;
    EXPECT_NO_THROW (levels.mouseDown (test::mouseEvent (levels, { 90.0f, 200.0f }, rightButton)));
    EXPECT_EQ (calls, 0);
}

TEST (ModuleFrame, SetPoweredRepaintsOnlyOnChange)
{
    ModuleFrame frame ("Tame", false, false);
    frame.setSize (378, 404);
    auto& repaints = test::RepaintCounter::watch (frame);
    // A new frame starts powered, so true is no change and no repaint; the first false repaints
    // once and a repeated false does not.
    frame.setPowered (true);
    EXPECT_EQ (repaints.count, 0);
    frame.setPowered (false);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_FALSE (frame.isPowered());
    frame.setPowered (false);
    EXPECT_EQ (repaints.count, 1);
    frame.setHasPower (false);
    EXPECT_EQ (repaints.count, 1) << "setHasPower does not repaint";
}

TEST (ModuleFrame, UnderlineShowsThePowerState)
{
    ModuleFrame frame ("Chug Control", false, false);
    frame.setSize (172, 404);

    // With the frame 172 wide, x 86 is its centre, x 20 lies inside the 16 px inset and x 8 lies
    // outside it; y 40 is below the bar.
    const auto powered = test::renderAndKeep (frame, "frame-powered");
    // The accent bar at rows 28-29, 16 px in from either side, with its faint halo above.
    EXPECT_TRUE (test::isReddish (powered.getPixelAt (86, 28)));
    EXPECT_TRUE (test::isReddish (powered.getPixelAt (86, 29)));
    EXPECT_TRUE (test::isReddish (powered.getPixelAt (20, 28)));
    EXPECT_FALSE (test::isReddish (powered.getPixelAt (86, 40)));
    EXPECT_FALSE (test::isReddish (powered.getPixelAt (8, 28)));

    frame.setPowered (false);
    const auto unpowered = test::renderAndKeep (frame, "frame-unpowered");
    EXPECT_EQ (test::countPixels (unpowered, unpowered.getBounds(), test::isReddish), 0);
    // White at 6 % over the panel: a touch lighter than the panel right below it.
    EXPECT_GT (unpowered.getPixelAt (86, 28).getRed(), unpowered.getPixelAt (86, 33).getRed());

    frame.setHasPower (false);
    const auto noSwitch = test::renderAndKeep (frame, "frame-no-switch");
    // With no power switch, row 28 shows the hairline and row 29 does not.
    EXPECT_TRUE (test::near (noSwitch.getPixelAt (86, 28), hairlineColour, 2));
    EXPECT_FALSE (test::near (noSwitch.getPixelAt (86, 29), hairlineColour, 2)) << "a 1 px line";
}

TEST (ModuleFrame, TitleIsUpperCaseMutedOrAccent)
{
    // The rendered title of "Chug Control" must match one drawn from "CHUG CONTROL".
    ModuleFrame mixedCase ("Chug Control", false, false);
    ModuleFrame upperCase ("CHUG CONTROL", false, false);
    mixedCase.setSize (172, 60);
    upperCase.setSize (172, 60);
    const auto a = test::renderComponent (mixedCase);
    const auto b = test::renderComponent (upperCase);
    // Only the title band, x 16 to 155 and y 9 to 25, is compared.
    for (int y = 9; y < 26; ++y)
        for (int x = 16; x < 156; ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB());

    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    // The title must give more than 30 pixels brighter than 0.5 and no reddish ones.
    EXPECT_GT (test::countPixels (a, { 16, 9, 140, 17 }, light), 30);
    EXPECT_EQ (test::countPixels (a, { 16, 9, 140, 17 }, test::isReddish), 0);

    ModuleFrame accent ("Tame", true, true);
    accent.setSize (172, 60);
    const auto red = test::renderAndKeep (accent, "frame-accent-left-title");
    // With both flags true, the left 40 px of the band hold reddish text and x 100 to 155 hold
    // none.
    EXPECT_GT (test::countPixels (red, { 16, 9, 40, 17 }, test::isReddish), 10) << "left aligned, in accent";
    EXPECT_EQ (test::countPixels (red, { 100, 9, 56, 17 }, test::isReddish), 0);
}

TEST (ModuleFrame, NarrowFrameDrawsOnlyItsPanel)
{
    ModuleFrame frame ("Filters", true, false);
    // At 30 px wide, no accent is drawn, yet the top-centre pixel still carries the hairline.
    frame.setSize (30, 60);
    const auto image = test::renderComponent (frame);
    EXPECT_EQ (test::countPixels (image, image.getBounds(), test::isReddish), 0);
    EXPECT_TRUE (test::near (image.getPixelAt (15, 0), hairlineColour, 2));
}
} // namespace
} // namespace korvalin

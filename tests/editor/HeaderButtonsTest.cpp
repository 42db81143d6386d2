/*
 * Exercises the header's three widgets: HeaderButton, PresetBarButton and DeltaButton. A click
 * counts only on release, with either mouse button, and never after a drag. Setting state repaints
 * only when the state actually changes, which RepaintCounter checks. Rendering is checked by
 * sampling pixels against palette colours, or against alpha blends built with test::over on a
 * black backdrop.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/HeaderButtons.h"

namespace korvalin
{
namespace
{
// A right-button modifier, used to show that each widget treats a right click like a left one.
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

TEST (HeaderButton, ClickRunsTheCallbackButDoesNotToggle)
{
    HeaderButton button ("A");
    button.setSize (40, 36);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    // Press and release are sent separately, so the check between them proves the callback fires
    // on release only.
    const auto at = test::centreOf (button);
    button.mouseDown (test::mouseEvent (button, at));
    EXPECT_EQ (clicks, 0) << "nothing on the press";
    button.mouseUp (test::mouseEvent (button, at));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.isToggled());

    test::click (button, rightButton);
    EXPECT_EQ (clicks, 2) << "the right button clicks too";
    test::pressDragRelease (button);
    EXPECT_EQ (clicks, 2) << "a drag is not a click";

    // A second button with no onClick set is clicked to show that the click completes without a
    // callback.
    HeaderButton silent ("A>B");
    silent.setSize (42, 36);
    test::click (silent); // no callback set
}

TEST (HeaderButton, SetToggledRepaintsOnlyOnChange)
{
    HeaderButton button ("B");
    button.setSize (34, 36);
    // watch returns a counter the test reads after each call. The button starts untoggled, so
    // setting false changes nothing and must not repaint.
    auto& repaints = test::RepaintCounter::watch (button);
    button.setToggled (false);
    EXPECT_EQ (repaints.count, 0);
    button.setToggled (true);
    EXPECT_EQ (repaints.count, 1);
    button.setToggled (true);
    EXPECT_EQ (repaints.count, 1);
}

TEST (HeaderButton, DrawingFollowsToggleAndHover)
{
    HeaderButton button ("A");
    button.setSize (40, 36);

    const auto idle = test::renderAndKeep (button, "header-a-idle");
    // (3, 3) sits just inside the outline, on the fill, which shows the panel colour while idle.
    EXPECT_TRUE (test::near (idle.getPixelAt (0, 0), hairlineColour, 1)) << "square corners, hairline outline";
    EXPECT_TRUE (test::near (idle.getPixelAt (3, 3), panelColour, 1));

    button.mouseEnter (test::mouseEvent (button, test::centreOf (button), {}));
    EXPECT_TRUE (button.isHovered());
    // Hovering changes the fill at (3, 3) from the panel colour to the hairline colour.
    EXPECT_TRUE (test::near (test::renderComponent (button).getPixelAt (3, 3), hairlineColour, 1));
    button.mouseExit (test::mouseEvent (button, test::centreOf (button), {}));
    EXPECT_FALSE (button.isHovered());

    button.setToggled (true);
    const auto toggled = test::renderAndKeep (button, "header-a-toggled");
    EXPECT_TRUE (test::near (toggled.getPixelAt (3, 3), test::over (juce::Colours::black, textColour.withAlpha (0.12f)), 2));
    const auto toggledFill = test::over (juce::Colours::black, textColour.withAlpha (0.12f));
    // At the left edge, mid-height, the outline is the text colour at alpha 0x80, blended over the
    // 12% toggled fill.
    EXPECT_TRUE (test::near (toggled.getPixelAt (0, 18), test::over (toggledFill, textColour.withAlpha (static_cast<juce::uint8> (0x80))), 2));
    // The caption turns from grey to near-white.
    const auto brightest = [] (const juce::Image& image)
    {
        float best = 0.0f;
        for (int y = 8; y < 28; ++y)
            for (int x = 10; x < 30; ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());
        return best;
    };
    EXPECT_GT (brightest (toggled), brightest (idle));
}

TEST (PresetBarButton, StartsAtDefaultAndRepaintsOnlyOnChange)
{
    PresetBarButton bar;
    bar.setSize (216, 36);
    EXPECT_EQ (bar.getPresetText(), "Default");
    EXPECT_FALSE (bar.isEdited());

    auto& repaints = test::RepaintCounter::watch (bar);
    // The text comparison is case-sensitive. The same name and flag do not repaint, a change of
    // case alone does, and a change of the edited flag alone does too.
    bar.setPresetText ("Default", false);
    EXPECT_EQ (repaints.count, 0);
    bar.setPresetText ("default", false);
    EXPECT_EQ (repaints.count, 1) << "a change of case alone repaints";
    bar.setPresetText ("default", true);
    EXPECT_EQ (repaints.count, 2);
    EXPECT_TRUE (bar.isEdited());
}

TEST (PresetBarButton, ClickOpensOnRelease)
{
    PresetBarButton bar;
    bar.setSize (216, 36);
    int clicks = 0;
    bar.onClick = [&clicks] { ++clicks; };
    // A left click and a right click each open the bar, and the drag adds nothing, giving 2.
    test::click (bar);
    test::click (bar, rightButton);
    test::pressDragRelease (bar);
    EXPECT_EQ (clicks, 2);

    bar.mouseEnter (test::mouseEvent (bar, test::centreOf (bar), {}));
    EXPECT_TRUE (bar.isHovered());
    // (100, 4) lies in the bar's top band, which shows the hairline colour on hover and the panel
    // colour again after the exit.
    EXPECT_TRUE (test::near (test::renderComponent (bar).getPixelAt (100, 4), hairlineColour, 1));
    bar.mouseExit (test::mouseEvent (bar, test::centreOf (bar), {}));
    EXPECT_TRUE (test::near (test::renderComponent (bar).getPixelAt (100, 4), panelColour, 1));
}

TEST (PresetBarButton, EditedMarkSitsRightOfTheName)
{
    PresetBarButton bar;
    bar.setSize (216, 36);
    bar.setPresetText ("Modern Tight", false);
    const auto plain = test::renderAndKeep (bar, "preset-bar");
    EXPECT_EQ (test::countPixels (plain, plain.getBounds(), test::isReddish), 0);

    bar.setPresetText ("Modern Tight", true);
    const auto edited = test::renderAndKeep (bar, "preset-bar-edited");
    // "EDITED" in accent within (132, 0, 56, 36); the name column (66, 0, 66, 36) stays free of red.
    EXPECT_GT (test::countPixels (edited, { 132, 8, 56, 20 }, test::isReddish), 20);
    EXPECT_EQ (test::countPixels (edited, { 0, 0, 132, 36 }, test::isReddish), 0);
    EXPECT_EQ (test::countPixels (edited, { 188, 0, 28, 36 }, test::isReddish), 0);

    // The chevron, centred at x 196, y 18.
    EXPECT_GT (edited.getPixelAt (196, 19).getBrightness(), 0.4f);
}

TEST (PresetBarButton, NameIsDrawnInCapitals)
{
    PresetBarButton mixed;
    PresetBarButton upper;
    for (auto* bar : { &mixed, &upper })
        bar->setSize (216, 36);
    mixed.setPresetText ("Modern Tight", false);
    upper.setPresetText ("MODERN TIGHT", false);
    const auto a = test::renderComponent (mixed);
    const auto b = test::renderComponent (upper);
    // Identical pixels across the name and mark columns (x 66 to 187) show that mixed-case text is
    // drawn upper-cased. ASSERT_EQ stops at the first difference.
    for (int y = 0; y < 36; ++y)
        for (int x = 66; x < 188; ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB());
}

TEST (PresetBarButton, NarrowBarDrawsOnlyBackgroundOutlineAndChevron)
{
    PresetBarButton bar;
    // At 40 pixels wide the edited mark is left out even though the flag is set, and the name
    // draws nothing light.
    bar.setSize (40, 36);
    bar.setPresetText ("Modern Tight", true);
    const auto image = test::renderAndKeep (bar, "preset-bar-narrow");
    EXPECT_EQ (test::countPixels (image, image.getBounds(), test::isReddish), 0) << "no EDITED";
    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.3f; };
    // Only the chevron (x 16.5 to 23.5, y 16 to 20) is light.
    EXPECT_GT (test::countPixels (image, { 15, 15, 10, 7 }, light), 3);
    EXPECT_EQ (test::countPixels (image, { 0, 0, 15, 36 }, light), 0);
    EXPECT_EQ (test::countPixels (image, { 25, 0, 15, 36 }, light), 0);
}

TEST (DeltaButton, ClickFlipsThenReports)
{
    DeltaButton delta;
    delta.setSize (42, 42);
    juce::Array<bool> reported;
    delta.onStateChange = [&reported] (bool on) { reported.add (on); };

    // Each completed click flips the state and then reports the new value. The drag neither flips
    // nor reports, so the list holds exactly one entry per click.
    test::click (delta);
    EXPECT_TRUE (delta.isToggled());
    test::click (delta, rightButton);
    EXPECT_FALSE (delta.isToggled());
    test::pressDragRelease (delta);
    EXPECT_FALSE (delta.isToggled());
    EXPECT_EQ (reported, juce::Array<bool> ({ true, false }));

    // setToggled changes the state without calling onStateChange.
    delta.setToggled (true);
    EXPECT_TRUE (delta.isToggled());
    EXPECT_EQ (reported.size(), 2) << "setToggled never reports";
}

TEST (DeltaButton, SetToggledRepaintsOnlyOnChange)
{
    DeltaButton delta;
    delta.setSize (42, 42);
    auto& repaints = test::RepaintCounter::watch (delta);
    delta.setToggled (false);
    EXPECT_EQ (repaints.count, 0);
    delta.setToggled (true);
    EXPECT_EQ (repaints.count, 1);
}

TEST (DeltaButton, TriangleIsAccentWhenOn)
{
    DeltaButton delta;
    delta.setSize (42, 42);
    const auto off = test::renderAndKeep (delta, "delta-off");
    EXPECT_EQ (test::countPixels (off, off.getBounds(), test::isReddish), 0);
    // The base line at y 29.4 from x 10.6 to 31.4; the apex at (21, 10.6).
    EXPECT_GT (off.getPixelAt (21, 29).getBrightness(), 0.4f);
    EXPECT_GT (off.getPixelAt (21, 11).getBrightness(), 0.3f);
    EXPECT_LT (off.getPixelAt (21, 20).getBrightness(), 0.2f) << "stroked, not filled";

    delta.setToggled (true);
    const auto on = test::renderAndKeep (delta, "delta-on");
    EXPECT_TRUE (test::isReddish (on.getPixelAt (21, 29)));
    // When on, the inside is filled with the accent at 12% alpha over black, and hovering raises
    // that to 18%.
    EXPECT_TRUE (test::near (on.getPixelAt (21, 20), test::over (juce::Colours::black, accentWithAlpha (0.12f)), 2));

    delta.mouseEnter (test::mouseEvent (delta, test::centreOf (delta), {}));
    EXPECT_TRUE (test::near (test::renderComponent (delta).getPixelAt (21, 20),
                             test::over (juce::Colours::black, accentWithAlpha (0.18f)), 2));
}
} // namespace
} // namespace korvalin

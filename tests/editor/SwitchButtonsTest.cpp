/*
 * Tests two parameter-bound switches, the module power button and the bypass button, plus the
 * look-and-feel that hides a stock toggle. Each test builds a button over the fixture's processor
 * state and invisible look-and-feel and gives it a size. It then drives the button with synthetic
 * mouse events or host-side value changes. Checks cover the on state, the parameter's plain value,
 * the order of host gestures, or pixels sampled from a rendering. A GestureLog attached to the
 * parameter records begin/set/end events, so one click can be checked as a single host gesture.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/InvisibleButtonLookAndFeel.h"
#include "editor/SwitchButtons.h"

namespace korvalin
{
namespace
{
// A modifier set holding only the right mouse button: the power button must ignore it, while the
// bypass button toggles on it.
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

/** Records the host-side gestures of one parameter. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters in the destructor, so only events after
    // construction are logged and the log must not outlive its parameter.
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }
    // Every value change, whatever its index or value, adds "set", so one click that changes the
    // value once reads "begin set end".
    void parameterValueChanged (int, float) override { events.add ("set"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

class SwitchButtonsTest : public ::testing::Test
{
protected:
    // Supplies the parameter state each button binds to and the plain values the tests read back.
    test::WidgetTestProcessor processor;
    InvisibleButtonLookAndFeel invisible;
};

TEST_F (SwitchButtonsTest, PowerButtonClickTogglesTheParameterInOneGesture)
{
    // The parameter starts enabled, so the button is on before any click.
    ModulePowerButton power (processor.state, "EQ_FILTERS_ENABLE", invisible);
    power.setSize (17, 17);
    EXPECT_TRUE (power.isOn());

    GestureLog log (*processor.state.getParameter ("EQ_FILTERS_ENABLE"));
    test::click (power);
    EXPECT_FALSE (power.isOn());
    EXPECT_EQ (processor.plainValue ("EQ_FILTERS_ENABLE"), 0.0f);
    // The value change must sit inside exactly one begin/end pair, with no extra sets.
    EXPECT_EQ (log.events.joinIntoString (" "), "begin set end");

    test::click (power);
    EXPECT_EQ (processor.plainValue ("EQ_FILTERS_ENABLE"), 1.0f);
}

TEST_F (SwitchButtonsTest, PowerButtonIgnoresDragsAndTheRightButton)
{
    ModulePowerButton power (processor.state, "EQ_FILTERS_ENABLE", invisible);
    power.setSize (17, 17);

    // A press, drag and release is not a click, so the switch stays on.
    test::pressDragRelease (power);
    EXPECT_TRUE (power.isOn());

    const auto at = test::centreOf (power);
    // The right button shows the pressed look on press, but its release must leave both the look
    // and the parameter unchanged.
    power.mouseDown (test::mouseEvent (power, at, rightButton));
    EXPECT_TRUE (power.isPressed()) << "the pressed look shows for any button";
    power.mouseUp (test::mouseEvent (power, at, rightButton));
    EXPECT_FALSE (power.isPressed());
    EXPECT_TRUE (power.isOn());
    EXPECT_EQ (processor.plainValue ("EQ_FILTERS_ENABLE"), 1.0f);
}

TEST_F (SwitchButtonsTest, PowerButtonFollowsTheHostAndRepaints)
{
    ModulePowerButton power (processor.state, "EQ_FILTERS_ENABLE", invisible);
    power.setSize (17, 17);
    // Watching starts before the host change, so only repaints caused by that change are counted.
    auto& repaints = test::RepaintCounter::watch (power);
    processor.setPlainValue ("EQ_FILTERS_ENABLE", 0.0f);
    EXPECT_FALSE (power.isOn());
    EXPECT_GE (repaints.count, 1);
}

TEST_F (SwitchButtonsTest, PowerButtonDrawing)
{
    ModulePowerButton power (processor.state, "EQ_FILTERS_ENABLE", invisible);
    power.setSize (17, 17);
    // Idle and on: the icon only, in the text colour; the corners stay untouched.
    const auto on = test::renderAndKeep (power, "power-on");
    EXPECT_EQ (on.getPixelAt (1, 1).getARGB(), 0xff000000u);
    const auto stemTop = on.getPixelAt (8, 3); // stem runs from cy - 7 = 1.5 to cy + 0.5
    EXPECT_GT (stemTop.getBrightness(), 0.5f);
    EXPECT_GT (stemTop.getBlue(), stemTop.getRed()) << "near-white, not red";

    processor.setPlainValue ("EQ_FILTERS_ENABLE", 0.0f);
    const auto off = test::renderAndKeep (power, "power-off");
    // Off draws the same icon dimmer at the stem.
    EXPECT_LT (off.getPixelAt (8, 4).getBrightness(), on.getPixelAt (8, 4).getBrightness());

    power.mouseEnter (test::mouseEvent (power, test::centreOf (power), {}));
    EXPECT_TRUE (power.isHovered());
    const auto hovered = test::renderAndKeep (power, "power-off-hovered");
    // (4, 14) lies inside the rounded square but off the icon.
    EXPECT_TRUE (test::near (hovered.getPixelAt (4, 14), test::over (juce::Colours::black, textColour.withAlpha (0.12f)), 2));
    power.mouseDown (test::mouseEvent (power, test::centreOf (power)));
    EXPECT_TRUE (test::near (test::renderComponent (power).getPixelAt (4, 14),
                             test::over (juce::Colours::black, textColour.withAlpha (0.2f)), 2)) << "pressed";
    power.mouseUp (test::mouseEvent (power, test::centreOf (power)));
    power.mouseExit (test::mouseEvent (power, test::centreOf (power), {}));
    EXPECT_FALSE (power.isHovered());
    // After the pointer leaves, the square's inside goes back to plain black.
    EXPECT_EQ (test::renderComponent (power).getPixelAt (4, 14).getARGB(), 0xff000000u);
}

TEST_F (SwitchButtonsTest, PowerButtonWithoutParameterFlipsOnlyItsLook)
{
    // The id names no parameter, so the button starts off and a click flips only its own look; the
    // real enable parameter stays at 1.
    ModulePowerButton power (processor.state, "EQ_NOT_THERE", invisible);
    power.setSize (17, 17);
    EXPECT_FALSE (power.isOn());
    test::click (power);
    EXPECT_TRUE (power.isOn());
    EXPECT_EQ (processor.plainValue ("EQ_FILTERS_ENABLE"), 1.0f);
}

TEST_F (SwitchButtonsTest, BypassButtonTogglesOnAnyButtonButNotAfterADrag)
{
    // Unlike the power button, this switch starts off and also toggles on the right button.
    BypassButton bypass (processor.state, "EQ_BYPASS", invisible);
    bypass.setSize (172, 36);
    EXPECT_FALSE (bypass.isOn());

    test::click (bypass);
    EXPECT_TRUE (bypass.isOn());
    EXPECT_EQ (processor.plainValue ("EQ_BYPASS"), 1.0f);

    test::click (bypass, rightButton);
    EXPECT_FALSE (bypass.isOn());

    test::pressDragRelease (bypass);
    EXPECT_FALSE (bypass.isOn());
    EXPECT_EQ (processor.plainValue ("EQ_BYPASS"), 0.0f);

    // A host-side change must move the button without any click.
    processor.setPlainValue ("EQ_BYPASS", 1.0f);
    EXPECT_TRUE (bypass.isOn()) << "host automation moves the button";
}

TEST_F (SwitchButtonsTest, BypassButtonDrawing)
{
    BypassButton bypass (processor.state, "EQ_BYPASS", invisible);
    bypass.setSize (172, 36);

    const auto off = test::renderAndKeep (bypass, "bypass-off");
    // Off shows the panel colour inside, a lighter outline at row 1 and no red anywhere.
    EXPECT_TRUE (test::near (off.getPixelAt (86, 4), panelColour, 2));
    EXPECT_GT (off.getPixelAt (86, 1).getRed(), panelColour.getRed() + 5) << "the hairline outline";
    EXPECT_EQ (test::countPixels (off, off.getBounds(), test::isReddish), 0);

    // Icon and caption centred as a group: the icon's centre at x0 + 7.
    const auto captionWidth = static_cast<int> (std::ceil (measureStringWidth (uiFont (9.0f, true), "BYPASS")));
    // The group is the caption plus 22 px, centred on x 86; with a caption 40 wide, x0 = 86 - 62 /
    // 2 = 55.
    const auto x0 = 86 - (captionWidth + 22) / 2;
    const auto light = [] (juce::Colour c) { return c.getBrightness() > 0.45f; };
    // A 3-px box around x0 + 7 must hold a few light stem pixels.
    EXPECT_GT (test::countPixels (off, { x0 + 6, 10, 3, 8 }, light), 2) << "the stem";
    EXPECT_GT (test::countPixels (off, { x0 + 22, 8, captionWidth, 20 }, light), 20) << "the caption";
    // From x 2 to x0 - 2 the face must carry no light pixels.
    EXPECT_EQ (test::countPixels (off, { 2, 2, x0 - 4, 32 }, light), 0) << "nothing left of the group";

    processor.setPlainValue ("EQ_BYPASS", 1.0f);
    const auto on = test::renderAndKeep (bypass, "bypass-on");
    // On fills the face with the accent at 12% alpha and draws the caption reddish; hovering while
    // on raises the alpha to 18%.
    EXPECT_TRUE (test::near (on.getPixelAt (86, 4), test::over (juce::Colours::black, accentWithAlpha (0.12f)), 2))
        << on.getPixelAt (86, 4).toDisplayString (true);
    EXPECT_GT (test::countPixels (on, { x0 + 22, 8, captionWidth, 20 }, test::isReddish), 20);

    bypass.mouseEnter (test::mouseEvent (bypass, test::centreOf (bypass), {}));
    const auto hovered = test::renderAndKeep (bypass, "bypass-on-hovered");
    EXPECT_TRUE (test::near (hovered.getPixelAt (86, 4), test::over (juce::Colours::black, accentWithAlpha (0.18f)), 2));
}

TEST (InvisibleButtonLookAndFeel, HiddenTogglePaintsNothingInAnyState)
{
    InvisibleButtonLookAndFeel invisible;
    juce::ToggleButton toggle ("text");
    toggle.setLookAndFeel (&invisible);
    toggle.setSize (40, 20);
    // Covers all eight combinations of toggle state, highlight and press, each drawn into a fresh
    // transparent image that must keep zero alpha everywhere.
    for (const bool state : { false, true })
    {
        toggle.setToggleState (state, juce::dontSendNotification);
        for (const bool highlighted : { false, true })
            for (const bool down : { false, true })
            {
                juce::Image image (juce::Image::ARGB, 40, 20, true);
                {
                    juce::Graphics g (image);
                    invisible.drawToggleButton (g, toggle, highlighted, down);
                }
                EXPECT_EQ (test::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
            }
    }
    // Detaches the look-and-feel before the test's locals are destroyed.
    toggle.setLookAndFeel (nullptr);
}
} // namespace
} // namespace korvalin

/*
 * Pins the editor's fixed 940 by 620 layout. One test compares every laid-out rectangle with the
 * design. Another checks the stacking order of the child components and that the window size, its
 * constrainer and its 33 ms timer are fixed. The last checks which controls belong to each
 * module's dim list. All three reach the editor's internals through EditorTestAccess::impl on an
 * editor the fixture builds.
 */
#include "EditorTestSupport.h"

namespace korvalin
{
namespace
{
using Rect = juce::Rectangle<int>;

// Adds nothing to test::EditorFixture, so these tests run under their own suite name.
class EditorLayout : public test::EditorFixture
{
};

// The design uses 12 px margins and 6 px gaps. The header runs from y 12 to 88, the module area
// starts at 88 + 6 = 94 and ends at 498, and the balance area runs from 504 to 608, leaving 12 px
// above the bottom at 620.
TEST_F (EditorLayout, EveryRectangleMatchesTheDesignAt940x620)
{
    auto editor = makeEditor();
    ASSERT_EQ (editor->getWidth(), 940);
    ASSERT_EQ (editor->getHeight(), 620);
    auto& d = EditorTestAccess::impl (*editor);

    struct Row
    {
        const char* element;
        Rect actual;
        Rect expected;
    };

    // The four frames tile the module area with 6 px gaps: Filters 12 to 172, Tame 178 to 556,
    // Chug 562 to 734 and Levels 740 to 928, which is the module area's right edge at 12 + 916.
    // Each 17 px power button sits 9 px below its frame's top and 16 px in from its right edge,
    // e.g. 172 - 16 - 17 = 139. The meters step by 59 px and end at 920, the bypass button's right
    // edge.
    const Row rows[] = {
        { "headerArea", d.headerArea, { 12, 12, 916, 76 } },
        { "logoArea", d.logoArea, { 854, 24, 52, 52 } },
        { "versionArea", d.versionArea, { 782, 26, 56, 48 } },
        { "A", d.slotAButton->getBounds(), { 540, 32, 40, 36 } },
        { "B", d.slotBButton->getBounds(), { 580, 32, 34, 36 } },
        { "A>B", d.copyAToBButton->getBounds(), { 614, 32, 42, 36 } },
        { "preset bar", d.presetBar->getBounds(), { 312, 32, 216, 36 } },
        { "moduleArea", d.moduleArea, { 12, 94, 916, 404 } },
        { "Filters frame", d.filtersFrame->getBounds(), { 12, 94, 160, 404 } },
        { "Tame frame", d.tameFrame->getBounds(), { 178, 94, 378, 404 } },
        { "Chug Control frame", d.chugFrame->getBounds(), { 562, 94, 172, 404 } },
        { "Levels frame", d.levelsFrame->getBounds(), { 740, 94, 188, 404 } },
        { "Filters power", d.filtersPowerButton->getBounds(), { 139, 103, 17, 17 } },
        { "Tame power", d.tamePowerButton->getBounds(), { 523, 103, 17, 17 } },
        { "Chug power", d.chugPowerButton->getBounds(), { 701, 103, 17, 17 } },
        { "HPF Freq", d.hpfKnob->getBounds(), { 36, 158, 112, 118 } },
        { "LPF Freq", d.lpfKnob->getBounds(), { 36, 340, 112, 118 } },
        { "Rumble", d.rumbleKnob->getBounds(), { 211, 132, 80, 108 } },
        { "Rumble tilt", d.rumbleTilt->getBounds(), { 298, 129, 40, 86 } },
        { "Mud", d.mudKnob->getBounds(), { 392, 132, 80, 108 } },
        { "Mud tilt", d.mudTilt->getBounds(), { 479, 129, 40, 86 } },
        { "Honk", d.honkKnob->getBounds(), { 211, 253, 80, 108 } },
        { "Honk tilt", d.honkTilt->getBounds(), { 298, 250, 40, 86 } },
        { "Bite", d.biteKnob->getBounds(), { 392, 253, 80, 108 } },
        { "Bite tilt", d.biteTilt->getBounds(), { 479, 250, 40, 86 } },
        { "Harsh", d.harshKnob->getBounds(), { 211, 374, 80, 108 } },
        { "Harsh tilt", d.harshTilt->getBounds(), { 298, 371, 40, 86 } },
        { "Fizz", d.fizzKnob->getBounds(), { 392, 374, 80, 108 } },
        { "Fizz tilt", d.fizzTilt->getBounds(), { 479, 371, 40, 86 } },
        { "Chug Tilt", d.chugTiltKnob->getBounds(), { 592, 132, 112, 108 } },
        { "Sens", d.chugSensitivityKnob->getBounds(), { 592, 253, 112, 108 } },
        { "Range", d.chugRangeKnob->getBounds(), { 592, 375, 112, 108 } },
        { "IN meter", d.inputMeter->getBounds(), { 748, 126, 53, 318 } },
        { "OUT meter", d.outputMeter->getBounds(), { 807, 126, 53, 318 } },
        { "CHUG meter", d.chugMeter->getBounds(), { 866, 126, 54, 318 } },
        { "bypass button", d.bypassButton->getBounds(), { 748, 454, 172, 36 } },
        { "balanceArea", d.balanceArea, { 12, 504, 916, 104 } },
        { "spectrum scope", d.spectrumScope->getBounds(), { 102, 516, 456, 80 } },
        { "delta button", d.deltaButton->getBounds(), { 576, 521, 42, 42 } },
        { "Input", d.inputKnob->getBounds(), { 638, 520, 60, 72 } },
        { "Air", d.airKnob->getBounds(), { 707, 520, 60, 72 } },
        { "Mix", d.mixKnob->getBounds(), { 776, 520, 60, 72 } },
        { "Output", d.outputKnob->getBounds(), { 845, 520, 60, 72 } },
    };

    // EXPECT rather than ASSERT reports every mismatched rectangle in one run, each named with
    // both rectangles.
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.element << ": " << row.actual.toString() << " instead of "
                                             << row.expected.toString();
}

TEST_F (EditorLayout, ChildrenStackInCreationOrderAndTheWindowIsFixed)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    // In JUCE, index 0 is the backmost child. The frames therefore come first and are painted
    // beneath the power buttons, knobs, meters and bar controls added after them.
    std::vector<juce::Component*> expected;
    for (auto& frame : d.moduleFrames)
        expected.push_back (frame.get());
    expected.insert (expected.end(), { d.filtersPowerButton.get(), d.tamePowerButton.get(), d.chugPowerButton.get() });
    expected.insert (expected.end(), { d.hpfKnob, d.lpfKnob, d.rumbleKnob, d.rumbleTilt, d.mudKnob, d.mudTilt,
                                       d.honkKnob, d.honkTilt, d.biteKnob, d.biteTilt, d.harshKnob, d.harshTilt,
                                       d.fizzKnob, d.fizzTilt, d.chugTiltKnob, d.chugSensitivityKnob, d.chugRangeKnob });
    expected.insert (expected.end(), { d.inputMeter.get(), d.outputMeter.get(), d.chugMeter.get(), d.bypassButton.get(),
                                       d.inputKnob, d.airKnob, d.mixKnob, d.outputKnob, d.deltaButton.get(),
                                       d.spectrumScope.get(), d.presetBar.get(), d.slotAButton.get(),
                                       d.slotBButton.get(), d.copyAToBButton.get() });

    // ASSERT stops the test on a count mismatch before the loop could index expected past its end.
    ASSERT_EQ (editor->getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < editor->getNumChildComponents(); ++i)
        EXPECT_EQ (editor->getChildComponent (i), expected[(size_t) i]) << "child " << i;

    // The Filters frame is first of the four and the Levels frame last; the Filters frame carries
    // a power switch and the Levels frame has none.
    EXPECT_EQ (d.moduleFrames[0].get(), d.filtersFrame);
    EXPECT_EQ (d.moduleFrames[3].get(), d.levelsFrame);
    EXPECT_TRUE (d.filtersFrame->getHasPower());
    EXPECT_FALSE (d.levelsFrame->getHasPower());

    // With resizing off and equal minimum and maximum sizes in the constrainer, 940 by 620 is the
    // only size the window can take.
    EXPECT_FALSE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 940);
    EXPECT_EQ (constrainer->getMaximumWidth(), 940);
    EXPECT_EQ (constrainer->getMinimumHeight(), 620);
    EXPECT_EQ (constrainer->getMaximumHeight(), 620);
    // A 33 ms interval gives roughly 30 ticks per second.
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);
}

TEST_F (EditorLayout, DimListsHoldTheirModulesControlsOnly)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    // No power button appears in any of these lists; each list holds just the knobs and tilt
    // controls inside that module's frame.
    EXPECT_EQ (d.filtersControls, (std::vector<juce::Component*> { d.hpfKnob, d.lpfKnob }));
    EXPECT_EQ (d.tameControls, (std::vector<juce::Component*> { d.rumbleKnob, d.rumbleTilt, d.mudKnob, d.mudTilt,
                                                                d.honkKnob, d.honkTilt, d.biteKnob, d.biteTilt,
                                                                d.harshKnob, d.harshTilt, d.fizzKnob, d.fizzTilt }));
    EXPECT_EQ (d.chugControls,
               (std::vector<juce::Component*> { d.chugTiltKnob, d.chugSensitivityKnob, d.chugRangeKnob }));
    // Only the sizes are checked here. The 15 matches the knob rows of the design table (2
    // Filters, 6 Tame, 3 Chug, 4 balance), and the 6 matches the tilt rows.
    EXPECT_EQ (d.knobs.size(), 15u);
    EXPECT_EQ (d.tiltControls.size(), 6u);
}
} // namespace
} // namespace korvalin

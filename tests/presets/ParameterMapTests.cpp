/*
 * Tests the parameter map that PresetManager uses. It holds 26 known ids in host order, and
 * captures live values as bools for the five switches and doubles for the rest. applyParameters
 * snaps each value to its parameter's interval and limits it to the range. It skips unreadable and
 * unchanged values and gives the host one gesture per changed id, in known-id order.
 * parameterMapsEqual is checked for its tolerance, its switch readings, and for ignoring unknown
 * ids. NestedPush re-enters applyParameters from a host listener to show the applying flag
 * survives nesting.
 */
#include "PresetTestSupport.h"

namespace korvalin::test
{
namespace
{
using ParameterMapTests = PresetFixture;

TEST_F (ParameterMapTests, KnownIdsFollowTheHostParameterOrder)
{
    const auto& ids = PresetManager::knownParameterIds();
    const auto& hostParameters = processor.getParameters();

    ASSERT_EQ (ids.size(), 26);
    ASSERT_EQ (hostParameters.size(), 26);

    // Position i of the known ids must match the host's parameter i; a parameter without an ID
    // stops the test.
    for (int i = 0; i < ids.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (ids[i], withId->getParameterID());
    }
}

TEST_F (ParameterMapTests, CaptureHoldsFiveSwitchesAndTheDefaults)
{
    const auto captured = manager().captureParameters();

    ASSERT_EQ (captured.size(), 26u);
    int switches = 0;

    // Counts bool entries; every other entry must be a number, as EQ_LPF_FREQ shows with its
    // double of 12000.
    for (const auto& entry : captured)
        switches += entry.second.isBool() ? 1 : 0;

    EXPECT_EQ (switches, 5);
    EXPECT_EQ (captured.at ("EQ_BYPASS"), juce::var (false));
    EXPECT_EQ (captured.at ("EQ_TAME_ENABLE"), juce::var (true));
    EXPECT_TRUE (captured.at ("EQ_LPF_FREQ").isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (captured.at ("EQ_LPF_FREQ")), 12000.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (captured.at ("EQ_CHUG_RANGE")), 50.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (captured.at ("EQ_MIX")), 100.0);
}

TEST_F (ParameterMapTests, ApplySnapsAndLimitsBeforeSetting)
{
    struct Case
    {
        const char* id;
        juce::var value;
        float expected;
    };

    // LPF example: 12345 − 4000 = 8345, and the nearest multiple of 10 is 8350, so the result is
    // 4000 + 8350 = 12350. Each case applies a one-entry map.
    const Case cases[] = {
        { "EQ_HPF_FREQ", 10.0, 20.0f },       // below the range start
        { "EQ_LPF_FREQ", 12345.0, 12350.0f }, // interval 10 counted from 4000
        { "EQ_MUD_GAIN", 150.0, 100.0f },     // above the range end
        { "EQ_MIX", 50, 50.0f },              // an integer reads like the double
        { "EQ_INPUT_LEVEL", -3.04, -3.0f },   // interval 0.1
        { "EQ_AIR_GAIN", "-40", -40.0f },     // a text from a hand-edited file
        { "EQ_TAME_ENABLE", 0.0, 0.0f },      // switch off
        { "EQ_BYPASS", 0.3, 1.0f },           // any non-zero number switches on
    };

    for (const auto& c : cases)
    {
        manager().applyParameters ({ { c.id, c.value } });
        EXPECT_NEAR (plain (c.id), c.expected, 0.001f) << c.id;
    }
}

TEST_F (ParameterMapTests, NotANumberLeavesTheParameterAlone)
{
    setPlain ("EQ_MIX", 70.0f);
    events.clear();

    // The text "nan" is not applied, and the empty began list shows no gesture was even opened for
    // it.
    manager().applyParameters ({ { "EQ_MIX", "nan" } });

    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 70.0f);
    EXPECT_TRUE (events.began.empty());
}

TEST_F (ParameterMapTests, OneGesturePerChangedParameterInKnownOrder)
{
    auto map = manager().captureParameters();
    map["EQ_OUTPUT_LEVEL"] = 3.0;
    map["EQ_HPF_FREQ"] = 80.0;
    map["EQ_FIZZ_GAIN"] = 0.0; // unchanged
    events.clear();

    manager().applyParameters (map);

    // Only the two changed ids take part, and each gives one began, one changed and one ended
    // event, in known-id order.
    const std::vector<int> expected { indexOf ("EQ_HPF_FREQ"), indexOf ("EQ_OUTPUT_LEVEL") };
    EXPECT_EQ (events.began, expected);
    EXPECT_EQ (events.ended, expected);
    EXPECT_EQ (events.changed, expected);
}

TEST_F (ParameterMapTests, ApplyingTheLiveValuesTellsTheHostNothing)
{
    setPlain ("EQ_MUD_GAIN", 33.0f);
    events.clear();

    // A map captured from the live values differs nowhere, so nothing is set and the host hears
    // nothing.
    manager().applyParameters (manager().captureParameters());

    EXPECT_TRUE (events.began.empty());
    EXPECT_TRUE (events.changed.empty());
}

TEST_F (ParameterMapTests, MissingIdsKeepTheirValueAndMakeMapsUnequal)
{
    setPlain ("EQ_HONK_GAIN", 40.0f);
    auto map = manager().captureParameters();
    // A missing id is not reset to its default. Because one side lacks a known id, the two maps
    // compare unequal.
    map.erase ("EQ_HONK_GAIN");
    map["EQ_MIX"] = 60.0;

    manager().applyParameters (map);

    EXPECT_FLOAT_EQ (plain ("EQ_HONK_GAIN"), 40.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 60.0f);
    EXPECT_FALSE (parameterMapsEqual (manager().captureParameters(), map));
}

TEST_F (ParameterMapTests, EqualityTolerancesAndSwitchReadings)
{
    struct Case
    {
        juce::var a, b;
        bool equal;
    };

    // 50.00005 matches 50 but 50.0002 does not, so the tolerance lies between those differences.
    // true reads as 1 and false as 0, so false differs from 0.3 but equals 0.
    const Case cases[] = {
        { 50.00005, 50.0, true },
        { 50.0002, 50.0, false },
        { 50, 50.0, true },
        { true, 1.0, true },
        { false, 0.3, false },
        { false, 0, true },
    };

    const auto base = manager().captureParameters();

    for (const auto& c : cases)
    {
        auto a = base;
        auto b = base;
        a["EQ_MIX"] = c.a;
        b["EQ_MIX"] = c.b;
        EXPECT_EQ (parameterMapsEqual (a, b), c.equal) << c.a.toString() << " vs " << c.b.toString();
    }

    auto withExtra = base;
    // An id outside the known list is ignored by the comparison.
    withExtra["EQ_UNKNOWN"] = 1.0;
    EXPECT_TRUE (parameterMapsEqual (base, withExtra));
}

// Pushes a second map from inside the first push, then synchronises as a host's
// state save could: the nested push must leave the flag set for the outer one,
// so half-pushed values never reach the active slot.
struct NestedPush : juce::AudioProcessorListener
{
    NestedPush (PresetManager& m, ParameterMap inner) : manager (m), innerMap (std::move (inner)) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        // std::exchange returns the old flag and sets it, so only the first change callback
        // pushes. Without it, the inner push's own changes would call back here again and again.
        if (std::exchange (done, true))
            return;

        manager.applyParameters (innerMap);
        // This sync runs while the outer push is still applying, so it must leave slot A and the
        // counter alone.
        manager.syncActiveSlot();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    PresetManager& manager;
    ParameterMap innerMap;
    bool done = false;
};

TEST_F (ParameterMapTests, NestedPushKeepsTheApplyingFlagForTheOuterPush)
{
    auto& presets = manager();
    const auto slotBefore = presets.getSlotContents ("A");
    const auto counterBefore = presets.getChangeCounter();

    NestedPush nested (presets, { { "EQ_MIX", 20.0 } });
    processor.addListener (&nested);
    // The first value set by the outer push calls the listener, which pushes EQ_MIX 20 before the
    // outer push goes on.
    presets.applyParameters ({ { "EQ_HPF_FREQ", 100.0 }, { "EQ_OUTPUT_LEVEL", -6.0 } });
    processor.removeListener (&nested);

    EXPECT_TRUE (nested.done);
    EXPECT_TRUE (parameterMapsEqual (presets.getSlotContents ("A"), slotBefore));
    EXPECT_EQ (presets.getChangeCounter(), counterBefore);

    // Once the outer push is over, synchronisation works again.
    presets.syncActiveSlot();
    // The sync now finds MIX at 20, differing from the slot, so it stores it and bumps the counter
    // once.
    EXPECT_DOUBLE_EQ (static_cast<double> (presets.getSlotContents ("A").at ("EQ_MIX")), 20.0);
    EXPECT_EQ (presets.getChangeCounter(), counterBefore + 1);
}
} // namespace
} // namespace korvalin::test

/*
 * Checks the factory preset list that the preset manager reports and what loading one of those
 * presets does to the parameters. The first test compares each factory preset's id, name, kind and
 * full parameter map with a table. The second test moves parameters away from their defaults and
 * checks that loading a preset sets all of them. Both tests use the PresetFixture helpers:
 * manager(), setPlain(), plain() and presetsFile.
 */
#include "PresetTestSupport.h"

namespace korvalin::test
{
namespace
{
using FactoryPresetTests = PresetFixture;

// The user preset written to the presets file first shows that the file's contents do not change
// the five factory entries or their order.
TEST_F (FactoryPresetTests, FivePresetsInOrderWithTheirOverrides)
{
    // The order matters: the n-th number in an Expected row belongs to the n-th id here, so
    // modern-tight's 70 goes to EQ_HPF_FREQ and its last value, 8, goes to EQ_AIR_GAIN.
    const char* const ids[] = { "EQ_HPF_FREQ", "EQ_LPF_FREQ", "EQ_MUD_GAIN", "EQ_MUD_TILT", "EQ_CHUG_SENSITIVITY",
                                "EQ_CHUG_RANGE", "EQ_CHUG_TILT", "EQ_HONK_GAIN", "EQ_HONK_TILT", "EQ_BITE_GAIN",
                                "EQ_BITE_TILT", "EQ_HARSH_GAIN", "EQ_HARSH_TILT", "EQ_FIZZ_GAIN", "EQ_FIZZ_TILT",
                                "EQ_AIR_GAIN" };

    struct Expected
    {
        const char* id;
        const char* name;
        std::vector<double> values; // empty: the defaults
    };

    const Expected expected[] = {
        { "default", "Default", {} },
        { "modern-tight", "Modern Tight", { 70, 10500, 28, -20, 58, 65, 0, 12, -10, 18, 10, 8, 0, 10, -15, 8 } },
        { "scooped-rhythm", "Scooped Rhythm", { 65, 11500, 18, -10, 55, 60, 0, 22, 0, 8, -5, 10, 0, 8, 0, 4 } },
        { "lead-cut", "Lead Cut", { 55, 12500, 12, 0, 50, 45, 0, 8, 0, 26, 5, 18, -5, 6, 0, 10 } },
        { "fizz-tamer", "Fizz Tamer", { 60, 9000, 10, 0, 50, 50, 0, 10, 0, 6, 0, 20, 10, 35, 0, -8 } },
    };

    // Whatever the file holds, the factory list stays the same.
    presetsFile.replaceWithText (R"({"schemaVersion": 1, "presets": [{"id": "user-x-1", "name": "X", "kind": "user", "parameters": {}}]})");

    const auto snapshot = manager().getSnapshot();
    const auto* factory = snapshot["factoryPresets"].getArray();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->size(), 5);

    const auto defaults = manager().captureParameters();

    for (int p = 0; p < 5; ++p)
    {
        const auto& preset = factory->getReference (p);
        const auto& want = expected[p];
        EXPECT_EQ (preset["id"].toString(), want.id);
        EXPECT_EQ (preset["name"].toString(), want.name);
        EXPECT_EQ (preset["kind"].toString(), "factory");

        // The defaults form the base and only the listed ids are overwritten, so an empty values
        // list such as Default's leaves the expected map equal to the defaults.
        auto expectedMap = defaults;

        for (size_t i = 0; i < want.values.size(); ++i)
            expectedMap[ids[i]] = want.values[i];

        auto* values = preset["parameters"].getDynamicObject();
        ASSERT_NE (values, nullptr);
        // Each preset stores all 26 parameters, not just the 16 it overrides; the loop below
        // checks every one of them against the overlaid defaults.
        EXPECT_EQ (values->getProperties().size(), 26);

        for (const auto& entry : expectedMap)
            EXPECT_EQ (values->getProperty (juce::Identifier (entry.first)), entry.second) << want.id << " " << entry.first;
    }
}

TEST_F (FactoryPresetTests, LoadingAFactoryPresetSetsEveryParameter)
{
    auto& presets = manager();
    const auto defaults = presets.captureParameters();

    // These four ids are not among the 16 overridden by factory presets. Loading fizz-tamer must
    // still reset them to their defaults: mix 100, rumble 0, bypass 0 and chug enable 1.
    setPlain ("EQ_BYPASS", 1.0f);
    setPlain ("EQ_CHUG_ENABLE", 0.0f);
    setPlain ("EQ_MIX", 40.0f);
    setPlain ("EQ_RUMBLE_GAIN", 30.0f);

    presets.loadPreset ("fizz-tamer");

    EXPECT_FLOAT_EQ (plain ("EQ_AIR_GAIN"), -8.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_FIZZ_GAIN"), 35.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 100.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_RUMBLE_GAIN"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_BYPASS"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("EQ_CHUG_ENABLE"), 1.0f);

    // Loading Default afterwards must give back the exact map captured before any change.
    presets.loadPreset ("default");
    EXPECT_TRUE (parameterMapsEqual (presets.captureParameters(), defaults));
}
} // namespace
} // namespace korvalin::test

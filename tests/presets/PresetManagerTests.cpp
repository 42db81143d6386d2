/*
 * Tests PresetManager's starting state and rules that span operations. A fresh manager has change
 * counter 1, both slots holding the defaults, the factory Default selected, slot A active and no
 * file written. syncActiveSlot bumps the counter only when live values differ from the active
 * slot. A lookup takes the first record with an id, and factory ids win over user ones. An
 * unreadable file leaves the five factory presets, and destroying the manager writes nothing.
 */
#include "PresetTestSupport.h"

namespace korvalin::test
{
namespace
{
using PresetManagerTests = PresetFixture;

TEST_F (PresetManagerTests, FreshManagerState)
{
    auto& presets = manager();
    const auto defaults = presets.captureParameters();

    EXPECT_EQ (presets.getChangeCounter(), 1);
    EXPECT_TRUE (parameterMapsEqual (defaults, presets.getSlotContents ("A")));
    EXPECT_TRUE (parameterMapsEqual (defaults, presets.getSlotContents ("B")));

    const auto snapshot = presets.getSnapshot();
    EXPECT_EQ (selectedField (snapshot, "id"), "default");
    EXPECT_EQ (selectedField (snapshot, "name"), "Default");
    EXPECT_EQ (selectedField (snapshot, "kind"), "factory");
    EXPECT_EQ (snapshot["ab"]["activeSlot"].toString(), "A");
    EXPECT_EQ (static_cast<int> (snapshot["changeCounter"]), 1);
    EXPECT_TRUE (userPresetNames (snapshot).isEmpty());
    EXPECT_FALSE (presetsFile.exists());
}

TEST_F (PresetManagerTests, SyncCopiesLiveValuesIntoTheActiveSlotOnce)
{
    auto& presets = manager();
    setPlain ("EQ_BITE_GAIN", 25.0f);

    presets.syncActiveSlot();
    EXPECT_EQ (presets.getChangeCounter(), 2);
    EXPECT_DOUBLE_EQ (static_cast<double> (presets.getSlotContents ("A").at ("EQ_BITE_GAIN")), 25.0);
    // Slot B was not active, so it keeps the default 0.
    EXPECT_DOUBLE_EQ (static_cast<double> (presets.getSlotContents ("B").at ("EQ_BITE_GAIN")), 0.0);

    // Nothing differs from slot A now, so the second sync adds no bump.
    presets.syncActiveSlot();
    EXPECT_EQ (presets.getChangeCounter(), 2);
}

TEST_F (PresetManagerTests, LookupsFindTheFirstRecordAndFactoryShadowsUser)
{
    presetsFile.replaceWithText (R"({"presets": [
        {"id": "user-a-1", "name": "First", "parameters": {"EQ_MIX": 10}},
        {"id": "user-a-1", "name": "Second", "parameters": {"EQ_MIX": 90}},
        {"id": "default", "name": "Mine", "parameters": {"EQ_MIX": 30}}]})");
    auto& presets = manager();

    auto snapshot = presets.loadPreset ("user-a-1");
    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 10.0f);
    EXPECT_EQ (selectedField (snapshot, "name"), "First");

    // The user record with id default is hidden by the factory preset, so MIX goes to the
    // factory's 100, not 30.
    snapshot = presets.loadPreset ("default");
    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 100.0f);
    EXPECT_EQ (selectedField (snapshot, "kind"), "factory");
}

TEST_F (PresetManagerTests, UnreadableFileAtConstructionGivesFactoryPresetsOnly)
{
    presetsFile.replaceWithText ("{ not json");
    const auto snapshot = manager().getSnapshot();

    EXPECT_TRUE (userPresetNames (snapshot).isEmpty());
    EXPECT_EQ (snapshot["factoryPresets"].getArray()->size(), 5);
}

TEST_F (PresetManagerTests, DestroyingAfterChangesWritesNothing)
{
    manager().loadPreset ("lead-cut");
    manager().selectSlot ("B");
    setPlain ("EQ_MIX", 10.0f);
    manager().syncActiveSlot();
    // Operations that touch only slots and selection keep everything in memory. The empty folder
    // shows no side file was written either.
    remakeManager();

    EXPECT_FALSE (presetsFile.exists());
    EXPECT_EQ (temporary.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
} // namespace
} // namespace korvalin::test

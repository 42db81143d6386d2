/*
 * Tests of the preset manager's snapshot, the object that reports its whole state, driven through
 * PresetFixture's lazily built manager and the processor's live parameters. They pin the order of
 * the snapshot's keys, where a failure puts its message, how "isEdited" follows live parameter
 * values, when "changeCounter" moves, and that a snapshot and the manager never share data in
 * either direction. Where a test writes the presets file before its first manager() call, the
 * manager reads that file when it is built.
 */
#include "PresetTestSupport.h"

namespace korvalin::test
{
namespace
{
using PresetSnapshotTests = PresetFixture;

TEST_F (PresetSnapshotTests, FreshSnapshotKeysInOrder)
{
    const auto snapshot = manager().getSnapshot();

    // keysOf lists DynamicObject properties in insertion order, so this pins the order in which
    // the manager builds the snapshot, not just which keys it has.
    EXPECT_EQ (keysOf (snapshot), juce::StringArray ("ok", "schemaVersion", "selectedPreset", "factoryPresets",
                                                     "userPresets", "ab", "changeCounter"));
    EXPECT_EQ (keysOf (snapshot["selectedPreset"]), juce::StringArray ("id", "name", "kind", "isEdited"));
    // Factory entries carry their "parameters" object, while the selected preset has only its
    // identity and the edited flag.
    EXPECT_EQ (keysOf (snapshot["factoryPresets"][0]), juce::StringArray ("id", "name", "kind", "parameters"));
    EXPECT_EQ (snapshot["ok"], juce::var (true));
    EXPECT_EQ (snapshot["schemaVersion"], juce::var (1));
    EXPECT_EQ (snapshot["selectedPreset"]["isEdited"], juce::var (false));
    EXPECT_EQ (snapshot["ab"]["activeSlot"], juce::var ("A"));
}

TEST_F (PresetSnapshotTests, FailureMessageIsTheLastKeyAndSuccessHasNone)
{
    const auto failed = manager().loadPreset ("no-such-preset");
    EXPECT_EQ (failed["ok"], juce::var (false));
    EXPECT_EQ (keysOf (failed)[0], "ok");
    // "ok" comes first and "message" last, so a failure reply is the success layout plus one
    // trailing key.
    EXPECT_EQ (keysOf (failed).strings.getLast(), "message");
    EXPECT_EQ (failed["message"], juce::var ("Preset not found"));

    const auto succeeded = manager().loadPreset ("lead-cut");
    EXPECT_EQ (succeeded["ok"], juce::var (true));
    EXPECT_FALSE (succeeded.hasProperty ("message"));
}

TEST_F (PresetSnapshotTests, EditedFollowsTheLiveValues)
{
    auto& presets = manager();
    presets.loadPreset ("scooped-rhythm");

    // One live parameter moved away from the loaded preset is enough to make the selection edited.
    setPlain ("EQ_HONK_GAIN", 23.0f);
    EXPECT_EQ (presets.getSnapshot()["selectedPreset"]["isEdited"], juce::var (true));

    // Going back to 22 clears the flag again, so "isEdited" compares live values with the preset's
    // values instead of latching on the first change; the test expects 22 to be scooped-rhythm's
    // stored value.
    setPlain ("EQ_HONK_GAIN", 22.0f);
    EXPECT_EQ (presets.getSnapshot()["selectedPreset"]["isEdited"], juce::var (false));

    // A custom selection is never edited.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A", "parameters": {"EQ_MIX": 100}}]})");
    // The manager was built before this file was written, so the id is unknown until the reload
    // that follows.
    presets.loadPreset ("user-a-1"); // not in memory yet
    presets.reloadUserPresets();
    presets.loadPreset ("user-a-1");
    // Deleting the selected user preset leaves a custom selection, as the kind check below
    // expects.
    presets.deleteUserPreset ("user-a-1");
    // Even after a live change, a custom selection still reports not edited.
    setPlain ("EQ_MIX", 12.0f);
    const auto snapshot = presets.getSnapshot();
    EXPECT_EQ (selectedField (snapshot, "kind"), "custom");
    EXPECT_EQ (snapshot["selectedPreset"]["isEdited"], juce::var (false));
}

TEST_F (PresetSnapshotTests, UserPresetLackingAnIdIsAlwaysEdited)
{
    // Written before manager() is first called, so the manager reads this file when it is built;
    // the preset stores only EQ_MIX.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-part-1", "name": "Part", "parameters": {"EQ_MIX": 100}}]})");
    auto& presets = manager();
    presets.loadPreset ("user-part-1");

    // Straight after loading, with no live change, this preset is expected to report edited.
    EXPECT_EQ (presets.getSnapshot()["selectedPreset"]["isEdited"], juce::var (true));
}

TEST_F (PresetSnapshotTests, CounterComesFromTheSynchronisationToo)
{
    auto& presets = manager();
    // A fresh manager starts its counter at 1.
    EXPECT_EQ (presets.getSnapshot()["changeCounter"], juce::var (1));

    setPlain ("EQ_AIR_GAIN", 5.0f);
    EXPECT_EQ (presets.getSnapshot()["changeCounter"], juce::var (2));
    // A second snapshot with no change in between keeps 2, so taking a snapshot is not itself
    // counted as a change.
    EXPECT_EQ (presets.getSnapshot()["changeCounter"], juce::var (2));
}
TEST_F (PresetSnapshotTests, SnapshotIsADeepCopy)
{
    // A user preset whose value is an array (a hand-edited file) is the one value
    // a shallow copy would share.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A", "parameters": {"EQ_MIX": [1, 2], "EQ_AIR_GAIN": 5.5}}]})");
    auto& presets = manager();
    presets.loadPreset ("modern-tight");

    // Changing a snapshot leaves the manager as it was.
    auto changed = presets.getSnapshot();
    // Comparing serialised text checks values, independent of whether objects are shared.
    const auto before = juce::JSON::toString (presets.getSnapshot());
    // Grows the array nested inside a user preset's parameters, the deepest value the snapshot
    // holds.
    changed["userPresets"][0]["parameters"]["EQ_MIX"].getArray()->add (3);
    changed["userPresets"][0]["parameters"].getDynamicObject()->setProperty ("EQ_AIR_GAIN", 9.0);
    changed["factoryPresets"][0]["parameters"].getDynamicObject()->setProperty ("EQ_MIX", 1.0);
    changed["selectedPreset"].getDynamicObject()->setProperty ("name", "Changed");
    // Empties the whole user list of the copy; the manager's own list must keep its entry.
    changed["userPresets"].getArray()->clear();
    EXPECT_EQ (juce::JSON::toString (presets.getSnapshot()), before);

    // Changing the manager afterwards leaves a snapshot as it was.
    const auto taken = presets.getSnapshot();
    const auto takenText = juce::JSON::toString (taken);
    setPlain ("EQ_MIX", 12.0f);
    presets.selectSlot ("B");
    // user-a-1 exists because the file was written before the manager was built.
    presets.loadPreset ("user-a-1");
    presets.saveAsNewUserPreset ("Later");
    presets.renameUserPreset ("user-a-1", "Renamed");
    EXPECT_EQ (juce::JSON::toString (taken), takenText);
}

} // namespace
} // namespace korvalin::test

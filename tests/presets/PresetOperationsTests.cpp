/*
 * Tests PresetManager's preset operations. Each returns a snapshot var with an ok flag and, on
 * failure, a message. The tests cover slot copying and switching, saving under unique names,
 * rename, delete, overwrite, seeing another instance's changes to the shared file, and an
 * unwritable file. Most tests use the fixture's manager, presets file and host event record. The
 * change counter and the began events show which operations count as a change and which push
 * values to the host. The last test checks that the processor forwards each operation.
 */
#include "PresetTestSupport.h"

#include <functional>

namespace korvalin::test
{
namespace
{
using PresetOperationsTests = PresetFixture;

// A snapshot without an ok field gives a void var, which casts to false.
bool okOf (const juce::var& snapshot) { return static_cast<bool> (snapshot["ok"]); }

// Slot names ignore case, and any name but B means A, so "x" and "anything" are A. A copy between
// different slots always bumps the counter, but pushes to the host only when its target is the
// active slot. Copying a slot onto itself does neither.
TEST_F (PresetOperationsTests, SlotCopyNormalisesNamesAndPushesOnlyIntoTheActiveSlot)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool bToActive; // B is the active slot
        bool pushes;
        bool bumps;
    };

    const Case cases[] = {
        { "a", "b", false, false, true },
        { "x", "B", false, false, true },
        { "A", "B", true, true, true },
        { "b", "anything", false, true, true },
        { "A", "A", false, false, false },
        { "B", "b", true, false, false },
    };

    for (const auto& c : cases)
    {
        // MIX is reset before the manager is remade, so both of its slots start at 100.
        setPlain ("EQ_MIX", 100.0f);
        remakeManager();
        auto& presets = manager();

        if (c.bToActive)
            presets.selectSlot ("B");

        // Make the two slots differ: the active slot takes MIX 30, the other keeps 100.
        setPlain ("EQ_MIX", 30.0f);
        presets.syncActiveSlot();
        const auto counter = presets.getChangeCounter();
        const auto slotABefore = presets.getSlotContents ("A");
        const auto slotBBefore = presets.getSlotContents ("B");
        events.clear();

        const auto result = presets.copySlot (c.from, c.to);
        const juce::String label = juce::String (c.from) + ">" + c.to;

        EXPECT_TRUE (okOf (result)) << label;
        EXPECT_EQ (! events.began.empty(), c.pushes) << label;
        EXPECT_EQ (presets.getChangeCounter(), counter + (c.bumps ? 1 : 0)) << label;

        if (c.bumps)
        {
            // The target is normalised the same way as in the operation, so the slot that received
            // the copy is compared with its source's earlier contents.
            const auto target = juce::String (c.to).toUpperCase() == "B" ? "B" : "A";
            const auto& source = juce::String (c.from).toUpperCase() == "B" ? slotBBefore : slotABefore;
            EXPECT_TRUE (parameterMapsEqual (presets.getSlotContents (target), source)) << label;
        }
    }
}

TEST_F (PresetOperationsTests, SwitchingSlotsStoresTheSlotBeingLeft)
{
    auto& presets = manager();
    presets.loadPreset ("modern-tight");

    // Leaving A for B stores A, then pushes B's contents. After the load, both hold modern-tight's
    // BITE of 18.
    presets.selectSlot ("B");
    setPlain ("EQ_BITE_GAIN", 77.0f);
    // Leaving B stores the 77 into B, and A's 18 is pushed back.
    presets.selectSlot ("A");
    EXPECT_FLOAT_EQ (plain ("EQ_BITE_GAIN"), 18.0f);

    presets.selectSlot ("B");
    EXPECT_FLOAT_EQ (plain ("EQ_BITE_GAIN"), 77.0f);

    // The selection never follows the slots.
    EXPECT_EQ (selectedField (presets.getSnapshot(), "id"), "modern-tight");

    // Selecting the active slot again pushes nothing and adds no bump.
    const auto counter = presets.getChangeCounter();
    events.clear();
    EXPECT_TRUE (okOf (presets.selectSlot ("b")));
    EXPECT_TRUE (events.began.empty());
    EXPECT_EQ (presets.getChangeCounter(), counter);
}

// Empty or blank names become "Untitled Preset", and a taken name gets the next free number,
// starting at 2.
TEST_F (PresetOperationsTests, SaveAsNewMakesNamesUnique)
{
    auto& presets = manager();

    presets.saveAsNewUserPreset ("");
    presets.saveAsNewUserPreset ("   ");
    presets.saveAsNewUserPreset ("");
    EXPECT_EQ (userPresetNames (presets.getSnapshot()),
               juce::StringArray ("Untitled Preset", "Untitled Preset 2", "Untitled Preset 3"));

    // Saving reads the file again, so the earlier Untitled names drop out. Names are trimmed and
    // compared without case, so "my preset 2" takes the 2 and the new one becomes 3. Its id is
    // built from the lowercased name without spaces.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "My Preset"}, {"id": "user-b-2", "name": "my preset 2"}]})");
    const auto result = presets.saveAsNewUserPreset ("  My Preset  ");
    EXPECT_EQ (userPresetNames (result), juce::StringArray ("My Preset", "my preset 2", "My Preset 3"));
    EXPECT_EQ (selectedField (result, "name"), "My Preset 3");
    EXPECT_EQ (selectedField (result, "kind"), "user");
    EXPECT_TRUE (selectedField (result, "id").startsWith ("user-mypreset3-"));

    // A factory name is free for a user preset.
    EXPECT_EQ (selectedField (presets.saveAsNewUserPreset ("Default"), "name"), "Default");
}

TEST_F (PresetOperationsTests, RenameKeepsItsOwnNameFreeAndAvoidsOthers)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-fat-1", "name": "Fat"}, {"id": "user-thin-2", "name": "Thin"}]})");
    auto& presets = manager();
    presets.loadPreset ("user-fat-1");

    // A preset may take its own name in another case.
    auto result = presets.renameUserPreset ("user-fat-1", "FAT");
    EXPECT_EQ (userPresetNames (result), juce::StringArray ("FAT", "Thin"));
    EXPECT_EQ (selectedField (result, "name"), "FAT");

    // "tHIN" matches Thin without case, so it is numbered. The record keeps its place, first in
    // the list and first in the file.
    result = presets.renameUserPreset ("user-fat-1", "tHIN");
    EXPECT_EQ (userPresetNames (result), juce::StringArray ("tHIN 2", "Thin"));
    EXPECT_EQ (selectedField (result, "name"), "tHIN 2");

    std::vector<PresetRecord> onDisk;
    ASSERT_TRUE (presets.loadUserPresetsFile (onDisk));
    EXPECT_EQ (onDisk[0].name, "tHIN 2");
}

TEST_F (PresetOperationsTests, FailuresReportTheirMessageAndWriteNothing)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A"}]})");
    const auto original = presetsFile.getLastModificationTime();
    auto& presets = manager();

    struct Case
    {
        const char* label;
        std::function<juce::var()> run;
        const char* message;
    };

    const Case cases[] = {
        { "load", [&] { return presets.loadPreset ("user-nope-9"); }, "Preset not found" },
        { "rename", [&] { return presets.renameUserPreset ("user-nope-9", "X"); }, "User preset not found" },
        { "delete", [&] { return presets.deleteUserPreset ("user-nope-9"); }, "User preset not found" },
        { "overwrite (factory selected)", [&] { return presets.overwriteSelectedUserPreset(); }, "Select a user preset before overwriting" },
    };

    for (const auto& c : cases)
    {
        // Every failure must leave the counter where it was. The file's time and text are checked
        // once at the end, after all cases.
        const auto counter = presets.getChangeCounter();
        const auto result = c.run();
        EXPECT_FALSE (okOf (result)) << c.label;
        EXPECT_EQ (result["message"].toString(), c.message) << c.label;
        EXPECT_EQ (presets.getChangeCounter(), counter) << c.label;
    }

    EXPECT_EQ (presetsFile.getLastModificationTime(), original);
    EXPECT_EQ (presetsFile.loadFileAsString(), R"({"presets": [{"id": "user-a-1", "name": "A"}]})");
}

TEST_F (PresetOperationsTests, DeleteRemovesEverySharedIdAndFreesTheSelection)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-d-1", "name": "One", "parameters": {"EQ_MIX": 20}},)"
                                 R"({"id": "user-k-2", "name": "Keep"}, {"id": "user-d-1", "name": "Two"}]})");
    auto& presets = manager();
    presets.loadPreset ("user-d-1");
    presets.syncActiveSlot(); // the slot took the one-value map; let it take all 26 now
    const auto live = presets.captureParameters();
    const auto counter = presets.getChangeCounter();

    // Both records sharing user-d-1 go. The selection becomes custom and the counter bumps, but
    // the live values, including MIX 20 from the first record, are not touched.
    const auto result = presets.deleteUserPreset ("user-d-1");

    EXPECT_TRUE (okOf (result));
    EXPECT_EQ (userPresetNames (result), juce::StringArray ("Keep"));
    EXPECT_EQ (selectedField (result, "id"), "custom");
    EXPECT_EQ (presets.getChangeCounter(), counter + 1);
    EXPECT_TRUE (parameterMapsEqual (presets.captureParameters(), live));
    EXPECT_FLOAT_EQ (plain ("EQ_MIX"), 20.0f);
}

TEST_F (PresetOperationsTests, LoadSeesAnotherInstancesPresetOnlyAfterARead)
{
    auto& presets = manager();
    presets.saveAsNewUserPreset ("Mine");

    // Another instance appends a preset to the shared file.
    PresetManager other (&processor.parameterState, presetsFile);
    setPlain ("EQ_FIZZ_GAIN", 44.0f);
    const auto id = selectedField (other.saveAsNewUserPreset ("Theirs"), "id");
    // FIZZ is reset after the other save, so the later 44 can only come from loading Theirs.
    setPlain ("EQ_FIZZ_GAIN", 0.0f);

    // The first manager still holds the list it read, so the id is unknown until reloadUserPresets
    // reads the file.
    EXPECT_EQ (presets.loadPreset (id)["message"].toString(), "Preset not found");

    presets.reloadUserPresets();
    EXPECT_TRUE (okOf (presets.loadPreset (id)));
    EXPECT_FLOAT_EQ (plain ("EQ_FIZZ_GAIN"), 44.0f);
}

TEST_F (PresetOperationsTests, OverwriteStoresLiveValuesIntoTheSelectedUserPreset)
{
    auto& presets = manager();
    presets.saveAsNewUserPreset ("Work");
    setPlain ("EQ_HARSH_GAIN", 61.0f);

    const auto result = presets.overwriteSelectedUserPreset();
    EXPECT_TRUE (okOf (result));
    // The stored values match the live ones, so the selection no longer reads as edited.
    EXPECT_EQ (result["selectedPreset"]["isEdited"], juce::var (false));

    std::vector<PresetRecord> onDisk;
    ASSERT_TRUE (presets.loadUserPresetsFile (onDisk));
    EXPECT_DOUBLE_EQ (static_cast<double> (onDisk[0].parameters.at ("EQ_HARSH_GAIN")), 61.0);

    // The preset left the file: the re-read makes the selection custom first.
    presetsFile.replaceWithText (R"({"presets": []})");
    // The overwrite reads the file first, finds the preset gone, and fails with the factory
    // message.
    EXPECT_EQ (presets.overwriteSelectedUserPreset()["message"].toString(), "Select a user preset before overwriting");
    EXPECT_EQ (selectedField (presets.getSnapshot(), "kind"), "custom");
}

TEST_F (PresetOperationsTests, LoadingTheSelectedPresetAgainPushesOnlyDifferences)
{
    auto& presets = manager();
    presets.loadPreset ("lead-cut");
    setPlain ("EQ_MIX", 50.0f);
    events.clear();
    const auto counter = presets.getChangeCounter();

    // Loading first syncs the edited MIX 50 into the slot, then pushes only MIX back to the
    // preset's value; each step bumps the counter once.
    presets.loadPreset ("lead-cut");

    EXPECT_EQ (events.began, std::vector<int> { indexOf ("EQ_MIX") });
    EXPECT_EQ (presets.getChangeCounter(), counter + 2); // the sync, then the load
}

TEST_F (PresetOperationsTests, AFileThatCannotBeWrittenIsReported)
{
    // A plain file where the folder should be: nothing can be written below it.
    const auto blocker = temporary.folder.getChildFile ("blocker");
    blocker.replaceWithText ("not a folder");
    PresetManager presets (&processor.parameterState, blocker.getChildFile ("UserPresets.json"));

    const auto counter = presets.getChangeCounter();
    auto result = presets.saveAsNewUserPreset ("Unsaved");
    EXPECT_FALSE (okOf (result));
    EXPECT_EQ (result["message"].toString(), "User presets could not be saved");
    // On a failed write, the message is added as the last key, after the normal snapshot fields.
    EXPECT_EQ (keysOf (result).strings.getLast(), "message");

    // Nothing else of the operation changes.
    EXPECT_EQ (userPresetNames (result), juce::StringArray ("Unsaved"));
    EXPECT_EQ (selectedField (result, "name"), "Unsaved");
    // The counter bumps as it would for a saved preset.
    EXPECT_EQ (presets.getChangeCounter(), counter + 1);

    const auto id = selectedField (result, "id");
    EXPECT_EQ (presets.renameUserPreset (id, "Renamed")["message"].toString(), "User presets could not be saved");
    EXPECT_EQ (presets.overwriteSelectedUserPreset()["message"].toString(), "User presets could not be saved");
    // Delete still removes the preset from the list in memory, even though writing fails.
    result = presets.deleteUserPreset (id);
    EXPECT_EQ (result["message"].toString(), "User presets could not be saved");
    EXPECT_TRUE (userPresetNames (result).isEmpty());
}

TEST_F (PresetOperationsTests, ProcessorForwardsEveryOperation)
{
    auto& p = processor;
    // Reading the user presets first gives the processor's manager a known list before the save.
    p.reloadUserPresets();
    const auto saved = p.saveAsNewUserPreset ("Through Processor");
    const auto id = selectedField (saved, "id");

    EXPECT_TRUE (okOf (p.renameUserPreset (id, "Renamed")));
    EXPECT_TRUE (okOf (p.overwriteSelectedUserPreset()));
    EXPECT_TRUE (okOf (p.loadPreset ("fizz-tamer")));
    EXPECT_TRUE (okOf (p.copySlot ("A", "B")));
    EXPECT_TRUE (okOf (p.selectSlot ("B")));
    EXPECT_EQ (p.getPresetSnapshot()["ab"]["activeSlot"].toString(), "B");
    EXPECT_EQ (userPresetNames (p.getPresetSnapshot()), juce::StringArray ("Renamed"));
    EXPECT_TRUE (okOf (p.deleteUserPreset (id)));
    EXPECT_TRUE (userPresetNames (p.getPresetSnapshot()).isEmpty());
}
} // namespace
} // namespace korvalin::test

/*
 * Tests of the user presets file: the exact bytes written by writeUserPresetsFile and toJsonText,
 * numbers cut to at most fifteen decimal places, varToParameterMap's filtering, the id form from
 * makeUserPresetId, and the manager reading, reloading and replacing the file. Plain TESTs call
 * the free functions on a TemporaryFolder of their own; the TEST_F cases go through PresetFixture,
 * whose manager keeps its file in the fixture's temporary folder. Broken files come from the
 * fixtures folder next to the support header, and a failed read must leave both the output vector
 * and the manager's list and selection as they were.
 */
#include "PresetTestSupport.h"

#include "presets/PresetJson.h"
#include "presets/UserPresetsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace korvalin::test
{
namespace
{
using UserPresetsFileTests = PresetFixture;

// Placed in an output vector beforehand, so a failed read that touched the vector would show.
PresetRecord sentinelRecord()
{
    return { "user-sentinel-1", "Sentinel", "user", { { "EQ_MIX", 1.0 } } };
}

juce::Array<juce::File> keptFiles (const juce::File& folder)
{
    // Unreadable files are kept aside under this pattern; the search covers only the folder
    // itself, not subfolders.
    return folder.findChildFiles (juce::File::findFiles, false, "UserPresets.json.unreadable-*");
}

TEST (PresetJsonLayout, OneLineFileIsByteExact)
{
    TemporaryFolder temporary;
    // "Sub" does not exist yet, so the write must create the folder.
    const auto file = temporary.folder.getChildFile ("Sub").getChildFile ("UserPresets.json");

    // EQ_OTHER is not in the expected text, so ids that are not known parameters are dropped on
    // writing.
    const std::vector<PresetRecord> presets {
        { "user-a-1", "A \"quoted\"", "user", { { "EQ_BYPASS", true }, { "EQ_MIX", 50 }, { "EQ_HPF_FREQ", 70.5 }, { "EQ_OTHER", 1 } } },
        { "user-b-2", "B", "user", {} },
    };

    ASSERT_TRUE (writeUserPresetsFile (file, presets));

    // One line with ", " and ": " separators; parameters follow a fixed known order, not the
    // insertion or alphabetical order, the quote in the name is escaped, and 50 stays an integer.
    const juce::String expected = R"({"schemaVersion": 1, "presets": [)"
                                  R"({"id": "user-a-1", "name": "A \"quoted\"", "kind": "user", "parameters": {"EQ_HPF_FREQ": 70.5, "EQ_BYPASS": true, "EQ_MIX": 50}}, )"
                                  R"({"id": "user-b-2", "name": "B", "kind": "user", "parameters": {}}]})";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);

    // An empty list still writes a complete document with an empty array.
    ASSERT_TRUE (writeUserPresetsFile (file, {}));
    EXPECT_EQ (file.loadFileAsString(), R"({"schemaVersion": 1, "presets": []})");
}

TEST (PresetJsonLayout, MultiLineSlotTextUsesCrLfAndKnownOrder)
{
    const ParameterMap map { { "EQ_BYPASS", false }, { "EQ_HPF_FREQ", 70.0 }, { "EQ_MIX", 50 } };

    // The multi-line form uses CRLF line ends and two-space indents; the double 70.0 keeps its
    // ".0" while the integer 50 does not.
    EXPECT_EQ (toJsonText (parameterMapToVar (map), false),
               "{\r\n  \"EQ_HPF_FREQ\": 70.0,\r\n  \"EQ_BYPASS\": false,\r\n  \"EQ_MIX\": 50\r\n}");
}

TEST (PresetJsonLayout, NumbersHaveAtMostFifteenDecimalPlaces)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // Values a float parameter holds are cut to fifteen places, plain doubles keep their short
    // form, and non-finite values become null.
    const Case cases[] = {
        { 0.1000003814697265625, "0.100000381469727" },  // Input Level 0.1 dB as the parameter holds it
        { -0.39999961853027344, "-0.399999618530273" }, // Output Level -0.4 dB
        { (double) 0.1f, "0.100000001490116" },
        { 0.1, "0.1" },
        { -0.4, "-0.4" },
        { 0.5, "0.5" },
        { 0.012345678901234567, "0.012345678901235" },
        { 0.00012345678901234567, "0.000123456789012" },
        { 0.000012345678901234567, "0.000012345678901" },
        { -0.0000100000001, "-0.0000100000001" },
        { 0.9999999999999996, "1.0" },
        // Outside 1.0e-5 .. 1 JUCE's own form already keeps to 15 places.
        { 1.0e-5, "1.0e-5" },
        { 0.0, "0.0" },
        { 12.345678901234567, "12.34567890123457" },
        { 1.2345678901234567, "1.234567890123457" },
        { -18.0, "-18.0" },
        { 19995.5, "19995.5" },
        { 1.0e7, "1.0e7" },
        { std::numeric_limits<double>::quiet_NaN(), "null" },
        { std::numeric_limits<double>::infinity(), "null" },
        { -std::numeric_limits<double>::infinity(), "null" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The one-line and multi-line forms must print a number the same way.
        EXPECT_EQ (toJsonText (c.value, true), c.text);
        EXPECT_EQ (toJsonText (c.value, false), c.text);

        // Read back as the parameters will take it: the same float.
        if (std::isfinite (c.value))
        {
            // Parsing the text inside an array reads the number back through juce::JSON.
            const auto readBack = static_cast<double> (juce::JSON::parse (juce::String ("[") + c.text + "]")[0]);
            EXPECT_EQ (static_cast<float> (readBack), static_cast<float> (c.value));
            // Tolerance is 5e-16, relative from 1 upwards and absolute below; for example
            // 0.1000003814697265625 printed as 0.100000381469727 is off by about 4.4e-16.
            EXPECT_NEAR (readBack, c.value, 5.0e-16 * std::max (1.0, std::abs (c.value)));
        }
    }

    // Nested numbers too; integers and texts are left as they are.
    juce::Array<juce::var> nested { 0.25, 7, "0.1000003814697266", juce::var (juce::Array<juce::var> { -0.39999961853027344 }) };
    // The string stays a string even though it looks like a number, 7 stays an integer, and the
    // nested double is cut to fifteen places.
    EXPECT_EQ (toJsonText (nested, true), R"([0.25, 7, "0.1000003814697266", [-0.399999618530273]])");
}

TEST_F (UserPresetsFileTests, SavedFileWritesParameterValuesWithFifteenPlacesAtMost)
{
    // Set through a float parameter, 0.1 is held as 0.1000003814697265625, the first case above.
    setPlain ("EQ_INPUT_LEVEL", 0.1f);
    setPlain ("EQ_OUTPUT_LEVEL", -0.4f);
    const auto live = manager().captureParameters();
    // The NaN for EQ_AIR_GAIN is written as null and dropped on reading.
    const ParameterMap map { { "EQ_INPUT_LEVEL", live.at ("EQ_INPUT_LEVEL") },
                             { "EQ_OUTPUT_LEVEL", live.at ("EQ_OUTPUT_LEVEL") },
                             { "EQ_AIR_GAIN", std::numeric_limits<double>::quiet_NaN() },
                             { "EQ_MIX", 0.25 },
                             { "EQ_BYPASS", false } };

    ASSERT_TRUE (writeUserPresetsFile (presetsFile, { { "user-small-1", "Small", "user", map } }));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFile.loadFileAsData (bytes));
    // The file follows the known parameter order, not the map's key order.
    EXPECT_EQ (bytes.toString(),
               R"({"schemaVersion": 1, "presets": [{"id": "user-small-1", "name": "Small", "kind": "user", "parameters": )"
               R"({"EQ_INPUT_LEVEL": 0.100000381469727, "EQ_BYPASS": false, "EQ_AIR_GAIN": null, "EQ_MIX": 0.25, )"
               R"("EQ_OUTPUT_LEVEL": -0.399999618530273}}]})");

    // Read back, the values are the ones the parameters held.
    std::vector<PresetRecord> read;
    ASSERT_TRUE (manager().loadUserPresetsFile (read));
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].parameters.count ("EQ_AIR_GAIN"), 0u);
    EXPECT_EQ (read[0].parameters.at ("EQ_MIX"), juce::var (0.25));
    // Compared as floats, since that is the precision a parameter takes back.
    for (const auto* id : { "EQ_INPUT_LEVEL", "EQ_OUTPUT_LEVEL" })
        EXPECT_EQ (static_cast<float> (static_cast<double> (read[0].parameters.at (id))),
                   static_cast<float> (static_cast<double> (live.at (id)))) << id;
}

TEST (PresetJsonLayout, VarToParameterMapKeepsKnownNonNullValues)
{
    // "EQ_mix" does not match in case and the null is dropped, while "3" is kept as a string, so
    // the value's type is not checked.
    const auto parsed = juce::JSON::parse (R"({"EQ_MIX": 50, "EQ_mix": 10, "EQ_HPF_FREQ": null, "EQ_BYPASS": true, "EQ_AIR_GAIN": "3"})");
    const auto map = varToParameterMap (parsed);

    ASSERT_EQ (map.size(), 3u);
    EXPECT_TRUE (map.at ("EQ_MIX").isInt());
    EXPECT_TRUE (map.at ("EQ_BYPASS").isBool());
    EXPECT_TRUE (map.at ("EQ_AIR_GAIN").isString());

    // Anything but an object, including an empty parse, gives an empty map.
    for (const auto* notAnObject : { "[1, 2]", "5", "\"text\"", "" })
        EXPECT_TRUE (varToParameterMap (juce::JSON::parse (notAnObject)).empty()) << notAnObject;
}

TEST (PresetJsonLayout, UserPresetIdForm)
{
    struct Case
    {
        const char* name;
        juce::int64 milliseconds;
        const char* id;
    };

    // An id is "user-", the lowercased letters and digits of the name, "-", then the milliseconds
    // in lowercase hex: 255 gives ff and 4096 gives 1000; a name with no letters or digits falls
    // back to "preset".
    const Case cases[] = {
        { "My Preset", 255, "user-mypreset-ff" },
        { "My Preset", 4096, "user-mypreset-1000" },
        { "Lead 2", 1, "user-lead2-1" },
        { "?! ...", 10, "user-preset-a" },
        { "", 0x18c2f3a1b00LL, "user-preset-18c2f3a1b00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makeUserPresetId (c.name, c.milliseconds), c.id) << c.name;

    // The one-argument overload stamps the current time, so the hex suffix must lie between the
    // two readings.
    const auto before = juce::Time::currentTimeMillis();
    const auto id = makeUserPresetId ("Now");
    const auto after = juce::Time::currentTimeMillis();
    ASSERT_TRUE (id.startsWith ("user-now-"));
    const auto stamp = id.fromLastOccurrenceOf ("-", false, false).getHexValue64();
    EXPECT_GE (stamp, before);
    EXPECT_LE (stamp, after);
}

TEST_F (UserPresetsFileTests, WriteThenReadGivesTheSameList)
{
    auto& presets = manager();
    // The two presets are saved from different live states, so they cannot match by accident.
    setPlain ("EQ_MIX", 55.0f);
    presets.saveAsNewUserPreset ("One");
    setPlain ("EQ_BYPASS", 1.0f);
    presets.saveAsNewUserPreset ("Two");

    std::vector<PresetRecord> read;
    ASSERT_TRUE (presets.loadUserPresetsFile (read));
    ASSERT_EQ (read.size(), 2u);

    const auto snapshot = presets.getSnapshot();
    const auto& inMemory = *snapshot["userPresets"].getArray();

    for (size_t i = 0; i < read.size(); ++i)
    {
        const auto& original = inMemory.getReference ((int) i);
        EXPECT_EQ (read[i].id, original["id"].toString());
        EXPECT_EQ (read[i].name, original["name"].toString());
        EXPECT_EQ (read[i].kind, "user");
        // Every saved preset is expected to hold 26 values.
        EXPECT_EQ (read[i].parameters.size(), 26u);
        // Compared as JSON text, so value types and key order must match the list in memory too.
        EXPECT_EQ (juce::JSON::toString (parameterMapToVar (read[i].parameters)), juce::JSON::toString (original["parameters"]));
    }

    EXPECT_EQ (read[0].name, "One");
    EXPECT_EQ (read[1].name, "Two");
    EXPECT_DOUBLE_EQ (static_cast<double> (read[0].parameters.at ("EQ_MIX")), 55.0);
    EXPECT_EQ (read[1].parameters.at ("EQ_BYPASS"), juce::var (true));
}

TEST_F (UserPresetsFileTests, UnusableFilesLeaveListAndSelectionAsTheyWere)
{
    const char* const fixtures[] = { "half-written.json", "hand-edit-typo.json", "root-array.json",
                                     "presets-object.json", "no-presets.json", "empty.json" };

    presetsFile.replaceWithText (R"({"presets": [{"id": "user-kept-1", "name": "Kept", "parameters": {"EQ_MIX": 20}}]})");
    auto& presets = manager();
    // A user selection is made so the test can see whether a failed read disturbs it.
    presets.loadPreset ("user-kept-1");

    for (const auto* fixture : fixtures)
    {
        ASSERT_TRUE (fixtureFile (fixture).copyFileTo (presetsFile)) << fixture;

        std::vector<PresetRecord> out { sentinelRecord() };
        // A failed read returns false and leaves the sentinel as the only element.
        EXPECT_FALSE (presets.loadUserPresetsFile (out)) << fixture;
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (out[0].id, "user-sentinel-1");

        // Reloading from an unreadable file keeps the earlier list and selection.
        presets.reloadUserPresets();
        const auto snapshot = presets.getSnapshot();
        EXPECT_EQ (userPresetNames (snapshot), juce::StringArray ("Kept")) << fixture;
        EXPECT_EQ (selectedField (snapshot, "id"), "user-kept-1") << fixture;
    }

    // No file at all, and a folder where the file should be.
    presetsFile.deleteFile();
    std::vector<PresetRecord> out { sentinelRecord() };
    EXPECT_FALSE (presets.loadUserPresetsFile (out));
    presetsFile.createDirectory();
    EXPECT_FALSE (presets.loadUserPresetsFile (out));
    EXPECT_EQ (out.size(), 1u);
}

TEST_F (UserPresetsFileTests, OddElementsAreSkippedOrReadAsUserPresets)
{
    ASSERT_TRUE (fixtureFile ("odd-elements.json").copyFileTo (presetsFile));

    std::vector<PresetRecord> read;
    ASSERT_TRUE (manager().loadUserPresetsFile (read));
    // Three records are expected from the fixture's elements, the first taking id "5" and kind
    // "user".
    ASSERT_EQ (read.size(), 3u);

    EXPECT_EQ (read[0].id, "5");
    EXPECT_EQ (read[0].name, "Five");
    EXPECT_EQ (read[0].kind, "user");
    ASSERT_EQ (read[0].parameters.size(), 2u);
    EXPECT_TRUE (read[0].parameters.at ("EQ_MIX").isInt());

    EXPECT_EQ (read[1].id, "user-noparams-2");
    EXPECT_TRUE (read[1].parameters.empty());
    EXPECT_EQ (read[2].id, "user-badparams-3");
    EXPECT_TRUE (read[2].parameters.empty());

    // Written back, the integer stays an integer.
    manager().saveAsNewUserPreset ("Another");
    EXPECT_TRUE (presetsFile.loadFileAsString().contains (
        R"({"id": "5", "name": "Five", "kind": "user", "parameters": {"EQ_BYPASS": true, "EQ_MIX": 50}})"));
}

TEST_F (UserPresetsFileTests, RefreshFollowsTheFileAndAdjustsAUserSelection)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A"}, {"id": "user-b-2", "name": "B"}]})");
    auto& presets = manager();
    presets.loadPreset ("user-b-2");

    // Another instance renamed B ...
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-b-2", "name": "Bee"}, {"id": "user-c-3", "name": "C"}]})");
    presets.reloadUserPresets();
    auto snapshot = presets.getSnapshot();
    EXPECT_EQ (userPresetNames (snapshot), juce::StringArray ("Bee", "C"));
    EXPECT_EQ (selectedField (snapshot, "name"), "Bee");
    EXPECT_EQ (selectedField (snapshot, "kind"), "user");

    // ... and then deleted it.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-c-3", "name": "C"}]})");
    presets.reloadUserPresets();
    snapshot = presets.getSnapshot();
    EXPECT_EQ (selectedField (snapshot, "id"), "custom");
    EXPECT_EQ (selectedField (snapshot, "name"), "Custom");
    EXPECT_EQ (selectedField (snapshot, "kind"), "custom");

    // A factory selection is never touched; an empty list is a successful read.
    presets.loadPreset ("lead-cut");
    ASSERT_TRUE (fixtureFile ("empty-presets.json").copyFileTo (presetsFile));
    // A successful reload adds exactly one to the counter, even when the list comes back empty.
    const auto counter = presets.getChangeCounter();
    presets.reloadUserPresets();
    EXPECT_EQ (presets.getChangeCounter(), counter + 1);
    snapshot = presets.getSnapshot();
    EXPECT_TRUE (userPresetNames (snapshot).isEmpty());
    EXPECT_EQ (selectedField (snapshot, "id"), "lead-cut");
}

TEST_F (UserPresetsFileTests, EmptyPresetsArrayResetsAUserSelection)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A"}]})");
    manager().loadPreset ("user-a-1");

    // An empty presets array is a successful read, so unlike an unreadable file it does reset a
    // user selection.
    ASSERT_TRUE (fixtureFile ("empty-presets.json").copyFileTo (presetsFile));
    manager().reloadUserPresets();

    EXPECT_EQ (selectedField (manager().getSnapshot(), "kind"), "custom");
}

TEST_F (UserPresetsFileTests, UnreadableFileIsKeptAsideBeforeAWriteReplacesIt)
{
    const auto broken = fixtureFile ("half-written.json");
    ASSERT_TRUE (broken.copyFileTo (presetsFile));

    // Saving over an unreadable file succeeds, and the broken bytes are kept aside first.
    const auto result = manager().saveAsNewUserPreset ("Fresh");
    EXPECT_TRUE (static_cast<bool> (result["ok"]));

    std::vector<PresetRecord> read;
    ASSERT_TRUE (manager().loadUserPresetsFile (read));
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].name, "Fresh");

    const auto kept = keptFiles (temporary.folder);
    ASSERT_EQ (kept.size(), 1);
    EXPECT_TRUE (kept[0].hasIdenticalContentTo (broken));

    // The file is readable now, so later writes keep nothing more.
    manager().saveAsNewUserPreset ("Second");
    EXPECT_EQ (keptFiles (temporary.folder).size(), 1);

    // A second broken file within the same second gets a name of its own.
    ASSERT_TRUE (fixtureFile ("hand-edit-typo.json").copyFileTo (presetsFile));
    // A rename that fails writes nothing, so nothing is kept aside.
    manager().renameUserPreset ("no-such-id", "X"); // fails: nothing written, nothing kept
    EXPECT_EQ (keptFiles (temporary.folder).size(), 1);
    // The second kept file must get a name that does not clash with the first.
    manager().saveAsNewUserPreset ("Third");
    EXPECT_EQ (keptFiles (temporary.folder).size(), 2);
}

TEST_F (UserPresetsFileTests, NoAppDataFolderMeansNothingIsWritten)
{
    // With no folder there is no file path, and neither writing nor reading may use one.
    EXPECT_EQ (userPresetsFileIn (juce::File()), juce::File());

    // An empty path must not create a relative folder in the working directory.
    const auto strayFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("Brenmoor Sound");
    const bool existedBefore = strayFolder.exists();

    EXPECT_FALSE (writeUserPresetsFile (juce::File(), { sentinelRecord() }));
    std::vector<PresetRecord> out;
    EXPECT_FALSE (readUserPresetsFile (juce::File(), out));
    EXPECT_EQ (strayFolder.exists(), existedBefore);

    EXPECT_EQ (userPresetsFileIn (temporary.folder), temporary.folder.getChildFile ("Brenmoor Sound/Korvalin/UserPresets.json"));
}

TEST_F (UserPresetsFileTests, DefaultLocationIsUnderTheTestHome)
{
    // The test runner points HOME at a throw-away folder; the processor's own
    // manager (empty override) must resolve inside it.
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    // The user presets file is expected under HOME's .config folder.
    const auto expected = home.getChildFile (".config/Brenmoor Sound/Korvalin/UserPresets.json");

    EXPECT_TRUE (home.getFullPathName().contains ("korvalin-tests-home"));
    EXPECT_EQ (processor.presetManager.getUserPresetsFile(), expected);
    EXPECT_EQ (userPresetsFileIn (userApplicationDataFolder()), expected);
}

TEST_F (UserPresetsFileTests, IdsStayUniqueWithinTheSameMillisecond)
{
    // Occupy the ids of the next two seconds for the slug "ab".
    const auto now = juce::Time::currentTimeMillis();
    juce::Array<juce::var> taken;

    // Occupies ids for 2000 consecutive milliseconds starting at the current time, all with the
    // slug "ab".
    for (int i = 0; i < 2000; ++i)
        taken.add (presetToVar ({ makeUserPresetId ("ab", now + i), "x" + juce::String (i), "user", {} }));

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("presets", taken);
    presetsFile.replaceWithText (juce::JSON::toString (juce::var (root.release()), true));

    // "A-B" and "a b" both reduce to the slug "ab", so both saves must step past every taken id.
    manager().saveAsNewUserPreset ("A-B");
    manager().saveAsNewUserPreset ("a b");

    std::vector<PresetRecord> read;
    ASSERT_TRUE (manager().loadUserPresetsFile (read));
    ASSERT_EQ (read.size(), 2002u);

    std::set<juce::String> ids;

    for (const auto& record : read)
    {
        // Each of the 2002 ids must be unique and must end in a lowercase hex suffix.
        EXPECT_TRUE (ids.insert (record.id).second) << record.id;
        EXPECT_TRUE (record.id.startsWith ("user-ab-")) << record.id;
        EXPECT_TRUE (record.id.fromLastOccurrenceOf ("-", false, false).containsOnly ("0123456789abcdef")) << record.id;
    }
}
} // namespace
} // namespace korvalin::test

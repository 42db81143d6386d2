/*
 * Locates, reads and writes the user presets JSON file and connects it to PresetManager. A read
 * that fails leaves the output untouched, so callers keep what they had. A write serialises the
 * records, but first moves an existing unreadable file aside instead of overwriting it.
 * PresetManager takes the path from its override or the per-user app-data folder, and
 * refreshUserPresets replaces the list only after a successful read.
 */
#include "UserPresetsFile.h"

#include "JsonReading.h"
#include "PresetJson.h"
#include "PresetManager.h"

namespace korvalin
{
juce::File userPresetsFileIn (const juce::File& applicationDataFolder)
{
    // A path built on an empty base would land in the host's working folder.
    if (applicationDataFolder == juce::File())
        return {};

    return applicationDataFolder.getChildFile ("Brenmoor Sound").getChildFile ("Korvalin").getChildFile ("UserPresets.json");
}

juce::File userApplicationDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE builds this folder on the home folder; without one it would name "/.config".
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};
   #endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

// out is cleared only once a "presets" array is found, so an empty array still succeeds and yields
// no presets. Elements that are not objects or lack an id or name are dropped, each kept record is
// marked "user", and duplicate ids are kept.
bool parseUserPresetsText (const juce::String& text, std::vector<PresetRecord>& out)
{
    const auto root = parseJsonFromOutside (text);

    if (! root.isObject())
        return false;

    const auto* presets = root.getProperty ("presets", {}).getArray();

    if (presets == nullptr)
        return false;

    out.clear();

    for (const auto& element : *presets)
    {
        if (! element.isObject())
            continue;

        PresetRecord record { element.getProperty ("id", {}).toString(),
                              element.getProperty ("name", {}).toString(),
                              "user",
                              varToParameterMap (element.getProperty ("parameters", {})) };

        if (record.id.isNotEmpty() && record.name.isNotEmpty())
            out.push_back (std::move (record));
    }

    return true;
}

bool readUserPresetsFile (const juce::File& file, std::vector<PresetRecord>& out)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    return parseUserPresetsText (file.loadFileAsString(), out);
}

namespace
{
// Moves a file this plug-in cannot read out of the way instead of overwriting it,
// so presets in a hand-edited or half-written file are not lost. False if it stays.
bool keepUnreadableFileAside (const juce::File& file)
{
    std::vector<PresetRecord> ignored;

    if (! file.existsAsFile() || readUserPresetsFile (file, ignored))
        return true;

    // The kept name is the file name plus a time stamp; when that name exists, "-2", "-3" and so
    // on are appended until one is free.
    const auto baseName = file.getFileName() + ".unreadable-"
                          + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto keptFile = file.getSiblingFile (baseName);

    for (int n = 2; keptFile.exists(); ++n)
        keptFile = file.getSiblingFile (baseName + "-" + juce::String (n));

    return file.moveFileTo (keptFile);
}
} // namespace

bool writeUserPresetsFile (const juce::File& file, const std::vector<PresetRecord>& presets)
{
    if (file.getFullPathName().isEmpty())
        return false;

    juce::Array<juce::var> presetArray;

    for (const auto& record : presets)
        presetArray.add (presetToVar (record));

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("schemaVersion", 1);
    root->setProperty ("presets", presetArray);

    // Its result is not checked; a folder that cannot be made shows up as a failed write below.
    file.getParentDirectory().createDirectory();

    if (! keepUnreadableFileAside (file))
        return false;

    return file.replaceWithText (toJsonText (juce::var (root.release()), true));
}

juce::File PresetManager::getUserPresetsFile() const
{
    // A set override wins; otherwise the app-data path may be an empty File, which makes both
    // reads and writes return false.
    if (userPresetsFileOverride != juce::File())
        return userPresetsFileOverride;

    return userPresetsFileIn (userApplicationDataFolder());
}

bool PresetManager::loadUserPresetsFile (std::vector<PresetRecord>& out) const
{
    return readUserPresetsFile (getUserPresetsFile(), out);
}

bool PresetManager::saveUserPresets()
{
    const juce::ScopedLock scopedLock (lock);
    return writeUserPresetsFile (getUserPresetsFile(), userPresets);
}

void PresetManager::refreshUserPresets()
{
    const juce::ScopedLock scopedLock (lock);
    std::vector<PresetRecord> fromFile;

    // A missing or unreadable file leaves the presets in memory and the selection as they were.
    if (! loadUserPresetsFile (fromFile))
        return;

    userPresets = std::move (fromFile);

    // A selected user preset takes its name from the file, so a rename made there shows; one that
    // vanished turns the selection back to custom.
    if (selectedPresetKind == "user")
    {
        if (const auto* selected = findUserPreset (selectedPresetId))
            selectedPresetName = selected->name;
        else
            resetSelectionToCustom();
    }
}
} // namespace korvalin

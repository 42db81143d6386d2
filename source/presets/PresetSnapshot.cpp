/*
 * Builds the snapshot object that every preset operation returns, and the result wrapper that
 * marks success or failure on it. buildSnapshot takes no lock itself; its callers take it.
 */
#include "PresetManager.h"

#include "PresetJson.h"

namespace korvalin
{
namespace
{
juce::var presetArray (const std::vector<PresetRecord>& records)
{
    juce::Array<juce::var> array;

    for (const auto& record : records)
        array.add (presetToVar (record));

    return array;
}
} // namespace

juce::var PresetManager::buildSnapshot() const
{
    const auto live = captureParameters();

    bool isEdited = false;

    // A custom selection is never edited, and a selection whose preset is no longer found reports
    // unedited too.
    if (selectedPresetKind != "custom")
        if (const auto* selected = findPreset (selectedPresetId))
            isEdited = ! parameterMapsEqual (live, selected->parameters);

    auto selection = std::make_unique<juce::DynamicObject>();
    selection->setProperty ("id", selectedPresetId);
    selection->setProperty ("name", selectedPresetName);
    selection->setProperty ("kind", selectedPresetKind);
    selection->setProperty ("isEdited", isEdited);

    // The slot object carries only the active slot's name, not the slot contents.
    auto slots = std::make_unique<juce::DynamicObject>();
    slots->setProperty ("activeSlot", activeSlot);

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("ok", true);
    root->setProperty ("schemaVersion", 1);
    root->setProperty ("selectedPreset", juce::var (selection.release()));
    root->setProperty ("factoryPresets", presetArray (factoryPresets));
    root->setProperty ("userPresets", presetArray (userPresets));
    root->setProperty ("ab", juce::var (slots.release()));
    root->setProperty ("changeCounter", changeCounter.load());
    return juce::var (root.release());
}

juce::var PresetManager::makeResult (bool ok, const juce::String& message) const
{
    auto snapshot = buildSnapshot();
    auto* root = snapshot.getDynamicObject();
    // Replaces the snapshot's ok of true; a message is added only when it is not empty.
    root->setProperty ("ok", ok);

    if (message.isNotEmpty())
        root->setProperty ("message", message);

    return snapshot;
}
} // namespace korvalin

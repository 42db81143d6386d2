/*
 * Carries out the preset and A/B slot operations. Each one takes the recursive lock and first
 * stores any live edits into the active slot through syncActiveSlot. The file-backed operations
 * then re-read the user presets file before they change the list and write it back. Operations
 * that move the parameters push through pushWithLockReleased, so the lock is dropped only for the
 * push. Each state change bumps the change counter before a snapshot is returned.
 */
#include "PresetManager.h"

#include "PresetJson.h"

namespace korvalin
{
namespace
{
// Upper-cases before comparing, so "b" selects B; any other text, including an empty one, means A.
juce::String normaliseSlotName (const juce::String& slot)
{
    return slot.toUpperCase() == "B" ? "B" : "A";
}
} // namespace

juce::String PresetManager::sanitiseName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String ("Untitled Preset") : trimmed;
}

// Appends " 2", " 3" and so on to the sanitised name until no other user preset has it, ignoring
// case. excludeId lets a rename keep its own name. Example: with "lead" and "Lead 2" taken, "Lead"
// becomes "Lead 3".
juce::String PresetManager::makeUniqueName (const juce::String& name, const juce::String& excludeId) const
{
    const auto base = sanitiseName (name);
    auto candidate = base;

    for (int n = 2;; ++n)
    {
        const auto conflict = std::any_of (userPresets.begin(), userPresets.end(), [&] (const PresetRecord& record)
                                           { return record.id != excludeId && record.name.compareIgnoreCase (candidate) == 0; });

        if (! conflict)
            return candidate;

        candidate = base + " " + juce::String (n);
    }
}

juce::String PresetManager::makeNewUserPresetId (const juce::String& uniqueName) const
{
    // Two saves within one millisecond whose names share a slug would share an id:
    // count the time part up until the id is free.
    auto milliseconds = juce::Time::currentTimeMillis();
    auto id = makeUserPresetId (uniqueName, milliseconds);

    while (std::any_of (userPresets.begin(), userPresets.end(), [&] (const PresetRecord& record) { return record.id == id; }))
        id = makeUserPresetId (uniqueName, ++milliseconds);

    return id;
}

juce::var PresetManager::makeWriteResult (bool written) const
{
    // A failed write would otherwise look like success and vanish at the next re-read.
    return written ? makeResult (true, {}) : makeResult (false, "User presets could not be saved");
}

juce::var PresetManager::loadPreset (const juce::String& presetId)
{
    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();

    const auto* found = findPreset (presetId);

    if (found == nullptr)
        return makeResult (false, "Preset not found");

    // Copied because the lock is released during the push, and another thread could replace
    // userPresets meanwhile, leaving the found pointer dangling.
    const auto record = *found;

    pushWithLockReleased (record.parameters);

    activeSlotMap() = record.parameters;
    selectPreset (record);
    bumpChangeCounter();
    return makeResult (true, {});
}

juce::var PresetManager::saveAsNewUserPreset (const juce::String& name)
{
    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();
    // Re-reading first means the write below keeps presets the file gained since the last read; an
    // unreadable file leaves the list in memory as it was.
    refreshUserPresets();

    const auto uniqueName = makeUniqueName (name, {});
    userPresets.push_back ({ makeNewUserPresetId (uniqueName), uniqueName, "user", captureParameters() });
    const auto written = saveUserPresets();

    // The selection moves to the new preset even when the write failed; the result then carries ok
    // false.
    selectPreset (userPresets.back());
    bumpChangeCounter();
    return makeWriteResult (written);
}

juce::var PresetManager::renameUserPreset (const juce::String& presetId, const juce::String& newName)
{
    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();
    refreshUserPresets();

    auto* record = findUserPreset (presetId);

    if (record == nullptr)
        return makeResult (false, "User preset not found");

    // Passing the preset's own id lets a rename to its current name, or a change of case, stand
    // without a number.
    record->name = makeUniqueName (newName, presetId);

    if (selectedPresetId == presetId)
        selectPreset (*record);

    const auto written = saveUserPresets();
    bumpChangeCounter();
    return makeWriteResult (written);
}

juce::var PresetManager::deleteUserPreset (const juce::String& presetId)
{
    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();
    refreshUserPresets();

    const auto sizeBefore = userPresets.size();
    // Removes every record with this id; an unchanged size means none matched.
    userPresets.erase (std::remove_if (userPresets.begin(), userPresets.end(),
                                       [&] (const PresetRecord& record) { return record.id == presetId; }),
                       userPresets.end());

    if (userPresets.size() == sizeBefore)
        return makeResult (false, "User preset not found");

    if (selectedPresetId == presetId)
        resetSelectionToCustom();

    const auto written = saveUserPresets();
    bumpChangeCounter();
    return makeWriteResult (written);
}

juce::var PresetManager::overwriteSelectedUserPreset()
{
    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();
    refreshUserPresets();

    auto* record = findUserPreset (selectedPresetId);

    if (record == nullptr)
        return makeResult (false, "Select a user preset before overwriting");

    record->parameters = captureParameters();
    const auto written = saveUserPresets();
    selectPreset (*record);
    bumpChangeCounter();
    return makeWriteResult (written);
}

juce::var PresetManager::copySlot (const juce::String& fromSlot, const juce::String& toSlot)
{
    const auto from = normaliseSlotName (fromSlot);
    const auto to = normaliseSlotName (toSlot);

    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();

    // A copy onto itself changes nothing, so the counter is not bumped.
    if (from == to)
        return makeResult (true, {});

    auto& target = to == "B" ? slotB : slotA;
    target = from == "B" ? slotB : slotA;

    // Only a copy into the active slot changes what is heard, so only then are the parameters
    // pushed; the local copy keeps the pushed map fixed while the lock is released.
    if (to == activeSlot)
    {
        const auto copied = target;
        pushWithLockReleased (copied);
    }

    bumpChangeCounter();
    return makeResult (true, {});
}

juce::var PresetManager::selectSlot (const juce::String& slot)
{
    const auto chosen = normaliseSlotName (slot);

    const juce::ScopedLock scopedLock (lock);
    syncActiveSlot();

    if (chosen == activeSlot)
        return makeResult (true, {});

    const auto copied = chosen == "B" ? slotB : slotA;
    // The active slot switches while the lock is still held, before the chosen slot's values are
    // pushed.
    activeSlot = chosen;

    pushWithLockReleased (copied);

    bumpChangeCounter();
    return makeResult (true, {});
}

void PresetManager::reloadUserPresets()
{
    const juce::ScopedLock scopedLock (lock);
    refreshUserPresets();
    // Bumped even when the file could not be read and nothing changed.
    bumpChangeCounter();
}

juce::var PresetManager::getSnapshot()
{
    syncActiveSlot();

    const juce::ScopedLock scopedLock (lock);
    return buildSnapshot();
}
} // namespace korvalin

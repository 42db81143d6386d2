#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterMap.h"

#include <atomic>
#include <vector>

namespace korvalin
{
/** All preset state of one plug-in instance: factory and user presets, the A/B slots,
    the selection and the change counter. Every public operation holds the recursive lock,
    except around pushes of values into the parameters. The audio thread never calls in. */
class PresetManager
{
public:
    /** An empty file override means the user presets file lives in the app-data folder. */
    PresetManager (juce::AudioProcessorValueTreeState* state, juce::File userPresetsFileOverride);
    ~PresetManager();

    /** The 26 parameter IDs in layout order; every map walk follows this list. */
    static const juce::Array<juce::String>& knownParameterIds();

    /** The live parameter values: bools for switches, plain values for the rest. No lock. */
    ParameterMap captureParameters() const;

    /** Pushes a map into the parameters, one host gesture per parameter that changes.
        Callers must not hold the lock. */
    void applyParameters (const ParameterMap& map);

    /** Copies the live values into the active slot when they differ (not while a push runs). */
    void syncActiveSlot();

    // Preset and slot operations; all but the reload return a snapshot with "ok" and,
    // after a failure, "message".
    juce::var loadPreset (const juce::String& presetId);
    juce::var saveAsNewUserPreset (const juce::String& name);
    juce::var renameUserPreset (const juce::String& presetId, const juce::String& newName);
    juce::var deleteUserPreset (const juce::String& presetId);
    juce::var overwriteSelectedUserPreset();
    juce::var copySlot (const juce::String& fromSlot, const juce::String& toSlot);
    juce::var selectSlot (const juce::String& slot);
    void reloadUserPresets();
    juce::var getSnapshot();

    /** The "PRESET_STATE" child for the host state: selection, active slot and both slots. */
    juce::ValueTree createStateTree();

    /** Restores selection and slots from a "PRESET_STATE" child (an invalid tree is allowed).
        Pushes nothing: the parameters were restored by the caller. */
    void restoreState (const juce::ValueTree& presetState);

    /** The override when set, else <app data>/Brenmoor Sound/Korvalin/UserPresets.json;
        an empty File when the app-data folder cannot be determined. */
    juce::File getUserPresetsFile() const;

    /** Reads the user presets file. False (and out untouched) when it has no usable "presets" array. */
    bool loadUserPresetsFile (std::vector<PresetRecord>& out) const;

    /** Writes the user presets to the file; false when nothing could be written. */
    bool saveUserPresets();

    /** Replaces the user presets from the file when it can be read, and fixes a user selection. */
    void refreshUserPresets();

    /** A copy of slot "A" or "B" (anything else means A). */
    ParameterMap getSlotContents (const juce::String& slot) const;

    int getChangeCounter() const noexcept { return changeCounter.load(); }

private:
    void buildFactoryPresets();
    void selectPreset (const PresetRecord& record);
    void resetSelectionToCustom();
    const PresetRecord* findPreset (const juce::String& presetId) const;
    PresetRecord* findUserPreset (const juce::String& presetId);
    void bumpChangeCounter() noexcept;
    ParameterMap& activeSlotMap();

    /** applyParameters for callers that hold the lock: releases it around the push,
        with the applying flag raised from before the release until after the lock is back. */
    void pushWithLockReleased (const ParameterMap& map);

    static juce::String sanitiseName (const juce::String& name);
    juce::String makeUniqueName (const juce::String& name, const juce::String& excludeId) const;
    juce::String makeNewUserPresetId (const juce::String& uniqueName) const;

    juce::var buildSnapshot() const;
    juce::var makeResult (bool ok, const juce::String& message) const;
    juce::var makeWriteResult (bool written) const;

    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::File userPresetsFileOverride;
    std::vector<PresetRecord> factoryPresets;
    std::vector<PresetRecord> userPresets;
    ParameterMap slotA;
    ParameterMap slotB;
    juce::String activeSlot { "A" };
    juce::String selectedPresetId { "default" };
    juce::String selectedPresetName { "Default" };
    juce::String selectedPresetKind { "factory" };
    std::atomic<bool> applyingPreset { false };
    juce::CriticalSection lock;
    std::atomic<int> changeCounter { 1 };

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace korvalin

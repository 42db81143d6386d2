#pragma once

#include "ParameterMap.h"

#include <vector>

namespace korvalin
{
/** <folder>/Brenmoor Sound/Korvalin/UserPresets.json, or an empty File when the folder is unknown. */
juce::File userPresetsFileIn (const juce::File& applicationDataFolder);

/** The per-user app-data folder, or an empty File when the system cannot name one. */
juce::File userApplicationDataFolder();

/** Parses a user presets document. False (out untouched) unless it is an object with a "presets" array. */
bool parseUserPresetsText (const juce::String& text, std::vector<PresetRecord>& out);

/** Reads a user presets file; false (out untouched) when it is missing or unusable. */
bool readUserPresetsFile (const juce::File& file, std::vector<PresetRecord>& out);

/** Writes the presets as the one-line document. An existing file that cannot be read is first
    kept beside it as "<name>.unreadable-<time>". False when nothing was written. */
bool writeUserPresetsFile (const juce::File& file, const std::vector<PresetRecord>& presets);
} // namespace korvalin

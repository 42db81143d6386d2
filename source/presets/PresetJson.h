#pragma once

#include "ParameterMap.h"

namespace korvalin
{
/** {"id", "name", "kind", "parameters"} object of one preset. */
juce::var presetToVar (const PresetRecord& record);

/** Object with one property per known parameter ID the map holds, in known-ID order. */
juce::var parameterMapToVar (const ParameterMap& map);

/** Known, non-null properties of an object; an empty map for anything that is not an object. */
ParameterMap varToParameterMap (const juce::var& value);

/** JUCE's JSON text of a value (one line, or indented lines ending in CR LF), with every
    double written with at most 15 decimal places and a value that is not finite as null. */
juce::String toJsonText (const juce::var& value, bool allOnOneLine);

/** "user-<slug>-<hex milliseconds>" for a new user preset, using the given time. */
juce::String makeUserPresetId (const juce::String& name, juce::int64 millisecondsSinceEpoch);

/** The same, at the current time. */
juce::String makeUserPresetId (const juce::String& name);
} // namespace korvalin

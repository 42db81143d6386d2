#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace korvalin
{
/** Parameter values keyed by parameter ID: bools for switches, plain-unit numbers otherwise.
    Walks never follow the map's own order; they follow PresetManager::knownParameterIds. */
using ParameterMap = std::map<juce::String, juce::var>;

/** One factory or user preset. */
struct PresetRecord
{
    juce::String id;
    juce::String name;
    juce::String kind; // "factory" or "user"
    ParameterMap parameters;
};

/** True when both maps hold every known ID with the same switch states and numbers within 0.0001. */
bool parameterMapsEqual (const ParameterMap& a, const ParameterMap& b);
} // namespace korvalin

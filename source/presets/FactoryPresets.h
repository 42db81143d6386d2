#pragma once

#include "ParameterMap.h"

namespace korvalin
{
/** A "factory" record holding a copy of the given values. */
PresetRecord makeFactoryPreset (const juce::String& id, const juce::String& name, const ParameterMap& parameters);
} // namespace korvalin

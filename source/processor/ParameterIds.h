#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 26 parameter identifiers, in the order the host lists them. Presets and
// the saved state key their values by these strings, so they never change.
// Namespace-scope consts: every source that includes this has its own copies.
namespace korvalin::ParameterIds
{
const juce::ParameterID inputLevel { "EQ_INPUT_LEVEL", 1 };
const juce::ParameterID hpfFreq { "EQ_HPF_FREQ", 1 };
const juce::ParameterID filtersEnable { "EQ_FILTERS_ENABLE", 1 };
const juce::ParameterID lpfFreq { "EQ_LPF_FREQ", 1 };
const juce::ParameterID tameEnable { "EQ_TAME_ENABLE", 1 };
const juce::ParameterID mudGain { "EQ_MUD_GAIN", 1 };
const juce::ParameterID mudTilt { "EQ_MUD_TILT", 1 };
const juce::ParameterID rumbleGain { "EQ_RUMBLE_GAIN", 1 };
const juce::ParameterID rumbleTilt { "EQ_RUMBLE_TILT", 1 };
const juce::ParameterID chugEnable { "EQ_CHUG_ENABLE", 1 };
const juce::ParameterID chugTilt { "EQ_CHUG_TILT", 1 };
const juce::ParameterID chugSensitivity { "EQ_CHUG_SENSITIVITY", 1 };
const juce::ParameterID chugRange { "EQ_CHUG_RANGE", 1 };
const juce::ParameterID honkGain { "EQ_HONK_GAIN", 1 };
const juce::ParameterID honkTilt { "EQ_HONK_TILT", 1 };
const juce::ParameterID biteGain { "EQ_BITE_GAIN", 1 };
const juce::ParameterID biteTilt { "EQ_BITE_TILT", 1 };
const juce::ParameterID harshGain { "EQ_HARSH_GAIN", 1 };
const juce::ParameterID harshTilt { "EQ_HARSH_TILT", 1 };
const juce::ParameterID fizzGain { "EQ_FIZZ_GAIN", 1 };
const juce::ParameterID fizzTilt { "EQ_FIZZ_TILT", 1 };
const juce::ParameterID bypass { "EQ_BYPASS", 1 };
const juce::ParameterID ioEnable { "EQ_IO_ENABLE", 1 };
const juce::ParameterID airGain { "EQ_AIR_GAIN", 1 };
const juce::ParameterID mix { "EQ_MIX", 1 };
const juce::ParameterID outputLevel { "EQ_OUTPUT_LEVEL", 1 };
} // namespace korvalin::ParameterIds

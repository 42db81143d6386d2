#pragma once

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <functional>
#include <string>

namespace korvalin::vst3host
{
/** Records one check: prints it and counts it; returns the condition. */
using CheckFunction = std::function<bool (bool condition, const std::string& what)>;

/** Hands the component raw state blocks through IComponent::setState, the way a
    damaged or crafted project reaches it: blocks ending in JUCE's private-data
    trailer with lying sizes, then a fixed-seed run of random trailers. None may
    crash or change the state; a true trailer restores what it carries. */
void checkRawComponentStates (Steinberg::Vst::IComponent& component, Steinberg::Vst::IEditController& controller,
                              const CheckFunction& check, int numRandomTrailers);
} // namespace korvalin::vst3host

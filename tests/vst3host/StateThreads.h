#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <string>

namespace korvalin::vst3host
{
/** Restores component and controller state from a background thread, with the
    calls and in the order JUCE's VST3 hosting makes them, while a second thread
    processes audio and this thread dispatches the plug-in's messages; every
    other round this thread is held for the whole restore, as JUCE's
    MessageManagerLock holds the message thread.

    Returns an empty string when every round returned and the last state won,
    else what went wrong. A round that never returns ends the program after
    printing the call each thread is in; with KORVALIN_HANG_HOLD_SECONDS set it
    first waits that long, so that a debugger can attach to the hung process. */
std::string restoreStateWhileProcessing (Steinberg::Vst::IComponent& component,
                                         Steinberg::Vst::IEditController& controller,
                                         Steinberg::Vst::IAudioProcessor& processor,
                                         int rounds);
} // namespace korvalin::vst3host

/*
 * Gives each test a real processor, lets it create editors on that processor and drive their timer
 * by hand, and exposes the editor's private implementation object. Parameters are looked up by ID
 * string in the processor's parameter state. ParameterWatcher counts the listener callbacks of one
 * parameter for as long as it lives.
 */
#pragma once

// A real processor with a real editor on it, and a way into the editor's Impl.

#include "WidgetTestSupport.h"

#include "editor/EditorImpl.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

namespace korvalin
{
struct EditorTestAccess
{
    static AudioPluginAudioProcessorEditor::Impl& impl (AudioPluginAudioProcessorEditor& editor) { return *editor.impl; }
};

namespace test
{
/** Counts value changes and gestures of one parameter. */
struct ParameterWatcher : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters on destruction, so the watcher must be destroyed
    // before the parameter.
    explicit ParameterWatcher (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterWatcher() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
    int begins = 0;
    int ends = 0;
};

class EditorFixture : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::ParameterID& id)
    {
        return *processor.parameterState.getParameter (id.getParamID());
    }

    // Maps the switch to a normalised 0 or 1 and notifies listeners as host automation would.
    void setSwitch (const juce::ParameterID& id, bool on) { parameter (id).setValueNotifyingHost (on ? 1.0f : 0.0f); }

    std::unique_ptr<AudioPluginAudioProcessorEditor> makeEditor()
    {
        return std::make_unique<AudioPluginAudioProcessorEditor> (processor);
    }

    // Calls timerCallback directly, so each tick runs synchronously on the calling thread without
    // a message loop.
    static void tick (AudioPluginAudioProcessorEditor& editor, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor.timerCallback();
    }

    AudioPluginAudioProcessor processor;
};
} // namespace test
} // namespace korvalin

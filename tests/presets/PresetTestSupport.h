#pragma once

// Shared pieces of the preset tests: a throw-away folder, a real processor's
// parameters with a preset manager whose user presets file lives in that
// folder, and a listener that records what the host would be told.

#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

namespace korvalin::test
{
/** A folder under the temp directory, deleted with everything in it. ctest runs
    test processes in parallel: a random name keeps each one's folder its own,
    where the next free name could be taken by two processes at once. */
struct TemporaryFolder
{
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("korvalin-presets-test-"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** Hand-made user presets files, one per broken-file case. */
inline juce::File fixtureFile (const juce::String& name)
{
    return juce::File (__FILE__).getSiblingFile ("fixtures").getChildFile (name);
}

/** Records gestures and value notifications the way the host sees them. */
struct HostEvents : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { began.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

    void clear()
    {
        changed.clear();
        began.clear();
        ended.clear();
    }

    std::vector<int> changed, began, ended;
};

/** A processor for its parameters, plus a manager that keeps its file in a temporary folder. */
class PresetFixture : public ::testing::Test
{
protected:
    PresetFixture() { processor.addListener (&events); }
    ~PresetFixture() override { processor.removeListener (&events); }

    PresetManager& manager()
    {
        if (ownManager == nullptr)
            ownManager = std::make_unique<PresetManager> (&processor.parameterState, presetsFile);

        return *ownManager;
    }

    void remakeManager() { ownManager.reset(); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor.parameterState.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    void setPlain (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    int indexOf (const juce::String& id) { return parameter (id).getParameterIndex(); }

    TemporaryFolder temporary;
    juce::File presetsFile = temporary.folder.getChildFile ("UserPresets.json");
    AudioPluginAudioProcessor processor;
    HostEvents events;

private:
    std::unique_ptr<PresetManager> ownManager;
};

/** Names of a snapshot's "userPresets", in order. */
inline juce::StringArray userPresetNames (const juce::var& snapshot)
{
    juce::StringArray names;

    if (const auto* presets = snapshot["userPresets"].getArray())
        for (const auto& preset : *presets)
            names.add (preset["name"].toString());

    return names;
}

/** Property names of an object, in order. */
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* dynamicObject = object.getDynamicObject())
        for (const auto& property : dynamicObject->getProperties())
            keys.add (property.name.toString());

    return keys;
}

inline juce::String selectedField (const juce::var& snapshot, const char* field)
{
    return snapshot["selectedPreset"][field].toString();
}
} // namespace korvalin::test

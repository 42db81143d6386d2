#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace korvalin::host
{
/** Where the bundle under test lives: $KORVALIN_VST3_BUNDLE, else the build's own. */
juce::File bundleUnderTest();

/** Scans the bundle the way a DAW does and returns its one description. */
juce::PluginDescription describeBundle();

/** A fresh instance of the plug-in, loaded through the VST3 hosting code. */
std::unique_ptr<juce::AudioPluginInstance> loadInstance (double sampleRate = 48000.0, int blockSize = 512);

/** Parameter list as the host sees it (no bypass/program extras of JUCE's own). */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);
} // namespace korvalin::host

#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvalin::host
{
/** Where the bundle under test lives: $KORVALIN_VST3_BUNDLE, else the build's own. */
juce::File bundleUnderTest();

/** The file JUCE's VST3 hosting opens: the bundle, or on Windows the DLL inside it
    (JUCE 7.0.5 loads that path with LoadLibrary, which cannot open a folder). */
juce::File moduleFileForHosting();

/** Scans the bundle the way a DAW does and returns its one description. */
juce::PluginDescription describeBundle();

/** A fresh instance of the plug-in, loaded through the VST3 hosting code. */
std::unique_ptr<juce::AudioPluginInstance> loadInstance (double sampleRate = 48000.0, int blockSize = 512);

/** A fresh instance, already prepared (activated) at the given rate and block size. */
std::unique_ptr<juce::AudioPluginInstance> loadPreparedInstance (double sampleRate = 48000.0, int blockSize = 512);

/** Parameter list as the host sees it (no bypass/program extras of JUCE's own). */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

//==============================================================================
/** What the host knows about a parameter's plain range: enough to turn values in
    Hz, dB or % into the normalised values VST3 carries. */
struct ParameterRange
{
    const char* name;
    float start, end, defaultValue;
    bool isSwitch;
};

/** The 26 parameters in host order. */
const std::vector<ParameterRange>& parameterRanges();

/** Parameter settings by host name, in plain units (1 and 0 for the switches). */
using Settings = std::vector<std::pair<juce::String, float>>;

/** Sets one parameter from a plain value the way a host's automation does; the
    plug-in receives it with the next processed block. */
void setPlainValue (juce::AudioPluginInstance& instance, const juce::String& name, float plainValue);
void applySettings (juce::AudioPluginInstance& instance, const Settings& settings);

/** Every module on and flat: the chain changes nothing until a test turns one thing up. */
Settings flatChain();

/** The five factory presets' values (defaults plus each preset's overrides). */
std::vector<std::pair<std::string, Settings>> factorySettings();

/** Every parameter at its range end (or its range start), switches on, bypass off. */
Settings extremeSettings (bool atTop);

/** The normalised values of all parameters, in host order. */
std::vector<float> normalisedValues (juce::AudioPluginInstance& instance);

//==============================================================================
/** Runs the buffer through the instance in consecutive blocks of at most blockSize samples. */
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize);

/** What a fresh instance with the given settings makes of the input: the reference
    that an instance with a history must match. */
juce::AudioBuffer<float> processedByFreshInstance (const Settings& settings, const juce::AudioBuffer<float>& input,
                                                   double sampleRate, int blockSize);

juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude);
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1);

/** Describes the first NaN, infinite or denormal sample, or returns an empty string. */
std::string findBadSample (const juce::AudioBuffer<float>& buffer);

/** Amplitude of the component at the given frequency over samples [start, end) of a channel. */
double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int end, double sampleRate, double frequency);

/** Describes the first sample where the two buffers differ by more than tolerance, or returns "". */
std::string firstDifference (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, float tolerance = 0.0f);

/** Lets the host's message loop run for a while (the plug-in's timers and repaints need it). */
void pumpMessages (int milliseconds);
} // namespace korvalin::host

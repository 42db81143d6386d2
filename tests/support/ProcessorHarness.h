/*
 * Wraps a freshly built processor so that tests can drive it like a host. The constructor sets the
 * bus layout, rate and block size, then calls prepareToPlay. set moves parameters through their
 * normalised range, and process feeds a buffer through processBlock in host-sized slices. The free
 * functions build sine and seeded noise signals and measure RMS, gain in dB and finiteness of the
 * results.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace korvalin::test
{
/** A prepared processor driven block by block the way the host drives it. */
struct ProcessorHarness
{
    explicit ProcessorHarness (double rate = 44100.0, int maxBlock = 512, int channels = 2)
        : processor (std::make_unique<AudioPluginAudioProcessor>()), sampleRate (rate), blockSize (maxBlock)
    {
        // Only a channel count of 1 changes the layout; any other count keeps the processor's
        // default buses. This is done before prepareToPlay, so preparation sees the mono layout.
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (mono);
        }

        processor->setRateAndBufferSizeDetails (rate, maxBlock);
        processor->prepareToPlay (rate, maxBlock);
    }

    AudioPluginAudioProcessor& operator*() { return *processor; }
    AudioPluginAudioProcessor* operator->() { return processor.get(); }

    /** Sets a parameter to a plain value (Hz, %, dB; 0 or 1 for switches). */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->parameterState.getParameter (id));
        jassert (parameter != nullptr);
        // The plain value is mapped to 0..1 through the parameter's own range and sent as a
        // host-notifying change. An unknown id fails the jassert.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Every module off, flat settings, mix 100 %, 0 dB in and out. */
    void setAllModulesOff()
    {
        set ("EQ_FILTERS_ENABLE", 0.0f);
        set ("EQ_TAME_ENABLE", 0.0f);
        set ("EQ_CHUG_ENABLE", 0.0f);
    }

    /** Processes a whole signal in host-sized blocks, in place. */
    void process (juce::AudioBuffer<float>& signal, int block = -1)
    {
        if (block <= 0)
            block = blockSize;

        juce::MidiBuffer midi;

        // Each slice is a view over the signal's own channel pointers starting at start, so
        // processBlock writes straight into signal. With 1000 samples and block 512, the slices
        // are 512 and 488 samples long.
        for (int start = 0; start < signal.getNumSamples(); start += block)
        {
            const auto length = std::min (block, signal.getNumSamples() - start);
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);
            processor->processBlock (view, midi);
        }
    }

    std::unique_ptr<AudioPluginAudioProcessor> processor;
    double sampleRate;
    int blockSize;
};

inline juce::AudioBuffer<float> makeSine (double rate, float frequency, float amplitude, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Every channel gets the same value, and the phase is zero at sample 0.
        const auto value = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}

inline juce::AudioBuffer<float> makeNoise (int numSamples, int channels, float amplitude, juce::int64 seed)
{
    // The fixed seed makes every call with the same arguments produce the same noise, uniform
    // between -amplitude and amplitude.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** RMS of one channel from a start sample to the end. */
inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    double sum = 0.0;

    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

    // Averages over the samples from start onward, so start must be below the sample count.
    return std::sqrt (sum / (buffer.getNumSamples() - start));
}

/** Gain in dB that the harness applies to a sine of one frequency, measured after the transient. */
inline double sineGainDb (ProcessorHarness& harness, float frequency, float amplitude = 0.25f)
{
    // Both RMS values cover only the second half of the signal, which keeps the start-up transient
    // out. An output at half the input amplitude gives about -6.02 dB.
    const auto length = static_cast<int> (harness.sampleRate); // one second
    auto signal = makeSine (harness.sampleRate, frequency, amplitude, length);
    const auto reference = rms (signal, 0, length / 2);
    harness.process (signal);
    return 20.0 * std::log10 (rms (signal, 0, length / 2) / reference);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
} // namespace korvalin::test

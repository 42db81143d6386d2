#include "PluginProcessor.h"

#include "BiquadCascade.h"
#include "FilterDesign.h"

#include <algorithm>

namespace korvalin
{
namespace
{
// Fixed settings of the Chug band.
constexpr float chugQ = 2.0f;
constexpr float chugAttackMs = 12.0f;
constexpr float chugReleaseMs = 80.0f;
constexpr float chugHoldMs = 0.0f;
constexpr float chugRatio = 4.0f;
constexpr float chugDetectorQ = 0.8f;

float chugThresholdDb (float sensitivity) { return -(std::clamp (sensitivity, 0.0f, 100.0f) * 48.0f / 100.0f); }
float chugRangeDb (float range) { return -(std::clamp (range, 0.0f, 100.0f) * 36.0f / 100.0f); }

/** Up to five filters that run back to back in one pass. */
struct CascadeList
{
    std::array<const float*, 5> coefficients {};
    std::array<size_t, 5> filterIndex {};
    size_t size = 0;

    void add (const juce::dsp::IIR::Coefficients<float>& c, size_t index) noexcept
    {
        coefficients[size] = c.getRawCoefficients();
        filterIndex[size] = index;
        ++size;
    }
};

template <size_t N>
void runCascade (const CascadeList& list, ChainHistories& histories, float* samples,
                 size_t numSamples) noexcept
{
    std::array<CascadeStage, N> stages;

    for (size_t k = 0; k < N; ++k)
        stages[k] = { list.coefficients[k], &histories[list.filterIndex[k]] };

    processCascade (stages, samples, numSamples);
}

void runCascade (const CascadeList& list, ChainHistories& histories, float* samples,
                 size_t numSamples) noexcept
{
    switch (list.size)
    {
        case 1: runCascade<1> (list, histories, samples, numSamples); break;
        case 2: runCascade<2> (list, histories, samples, numSamples); break;
        case 3: runCascade<3> (list, histories, samples, numSamples); break;
        case 4: runCascade<4> (list, histories, samples, numSamples); break;
        case 5: runCascade<5> (list, histories, samples, numSamples); break;
        default: break;
    }
}
} // namespace

float measurePeakDb (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0)
        return -60.0f;

    return juce::Decibels::gainToDecibels (buffer.getMagnitude (0, buffer.getNumSamples()), -60.0f);
}

void AudioPluginAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;

    const auto numChannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { newSampleRate, static_cast<juce::uint32> (std::max (0, maximumExpectedSamplesPerBlock)),
                                        static_cast<juce::uint32> (numChannels) };

    for (auto* filter : { &hpfFilter, &lpfFilter, &rumbleFilter, &mudFilter, &honkFilter, &biteFilter,
                          &harshFilter, &fizzFilter, &airFilter })
        filter->prepare (spec);

    filterHistories.assign (static_cast<size_t> (numChannels), ChainHistories {});

    chugBand.prepare (spec);
    chugBand.setDetectorQ (chugDetectorQ);

    scopeFifoIndex = 0;
    scopeBlockReady.store (false);
    scopePreFifo.fill (0.0f);
    scopePostFifo.fill (0.0f);

    monoPreBuffer.setSize (1, maximumExpectedSamplesPerBlock, false, false, true);
    deltaDryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock, false, false, true);
    mixDryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock, false, false, true);

    inputLevelDb.store (-60.0f);
    outputLevelDb.store (-60.0f);
    chugGain.store (0.0f);
}

void AudioPluginAudioProcessor::updateFilters (double rate)
{
    if (! (rate > 0.0))
        rate = sampleRate;

    FilterSettings settings;
    settings.highPassHz = parameters.hpfFreq->get();
    settings.lowPassHz = parameters.lpfFreq->get();
    settings.rumbleAmount = parameters.rumbleGain->get();
    settings.rumbleTilt = parameters.rumbleTilt->get();
    settings.mudAmount = parameters.mudGain->get();
    settings.mudTilt = parameters.mudTilt->get();
    settings.honkAmount = parameters.honkGain->get();
    settings.honkTilt = parameters.honkTilt->get();
    settings.biteAmount = parameters.biteGain->get();
    settings.biteTilt = parameters.biteTilt->get();
    settings.harshAmount = parameters.harshGain->get();
    settings.harshTilt = parameters.harshTilt->get();
    settings.fizzAmount = parameters.fizzGain->get();
    settings.fizzTilt = parameters.fizzTilt->get();
    settings.air = parameters.airGain->get();

    const auto design = designFilters (settings, rate);

    // Assigning into the existing shared coefficient objects normalises by a0 and allocates nothing.
    *hpfFilter.state = design.highPass;
    *lpfFilter.state = design.lowPass;
    *rumbleFilter.state = design.rumble;
    *mudFilter.state = design.mud;
    *honkFilter.state = design.honk;
    *biteFilter.state = design.bite;
    *harshFilter.state = design.harsh;
    *fizzFilter.state = design.fizz;
    *airFilter.state = design.air;
}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto n = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto usedOutputs = std::min (outs, numChannels);

    for (auto channel = ins; channel < usedOutputs; ++channel)
        buffer.clear (channel, 0, n);

    if (n == 0 || usedOutputs == 0)
    {
        inputLevelDb.store (-60.0f);
        outputLevelDb.store (-60.0f);
        chugGain.store (0.0f);
        return;
    }

    const bool tameOn = parameters.tameEnable->get();
    const bool chugOn = parameters.chugEnable->get();
    const bool filtersOn = parameters.filtersEnable->get();
    const auto inputGain = juce::Decibels::decibelsToGain (parameters.inputLevel->get());
    const auto chugCentre = tiltToFrequency (parameters.chugTilt->get(), 100.0f, 200.0f, 300.0f);
    const auto chugThreshold = chugThresholdDb (parameters.chugSensitivity->get());
    const auto chugRange = chugRangeDb (parameters.chugRange->get());
    const auto mix = parameters.mix->get() / 100.0f;
    const auto outputGain = juce::Decibels::decibelsToGain (parameters.outputLevel->get());
    const bool bypassed = parameters.bypass->get();
    const bool delta = deltaListen.load();

    if (bypassed)
    {
        const auto peak = measurePeakDb (buffer);
        inputLevelDb.store (peak);
        outputLevelDb.store (peak);
        chugGain.store (0.0f);
        return;
    }

    const bool mixDry = mix < 1.0f && ! delta;

    if (mixDry)
    {
        mixDryBuffer.setSize (numChannels, n, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            mixDryBuffer.copyFrom (channel, 0, buffer, channel, 0, n);
    }

    buffer.applyGain (inputGain);
    inputLevelDb.store (measurePeakDb (buffer));

    if (delta)
    {
        deltaDryBuffer.setSize (numChannels, n, false, false, true);

        for (int channel = 0; channel < usedOutputs; ++channel)
            deltaDryBuffer.copyFrom (channel, 0, buffer, channel, 0, n);
    }

    const auto scopeSamples = std::min (monoPreBuffer.getNumSamples(), n);
    const auto channelWeight = 1.0f / static_cast<float> (outs);
    const auto monoOf = [&buffer, usedOutputs, channelWeight] (int i)
    {
        auto sum = buffer.getSample (0, i);

        for (int channel = 1; channel < usedOutputs; ++channel)
            sum += buffer.getSample (channel, i);

        return sum * channelWeight;
    };

    auto* monoPre = monoPreBuffer.getWritePointer (0);

    for (int i = 0; i < scopeSamples; ++i)
        monoPre[i] = monoOf (i);

    updateFilters (sampleRate);

    // The chain runs as two fused passes around the Chug band; each pass does per sample
    // exactly what its filters would do one after another.
    CascadeList beforeChug, afterChug;

    if (filtersOn)
    {
        if (! isHighPassOff (parameters.hpfFreq->get()))
            beforeChug.add (*hpfFilter.state, 0);

        if (! isLowPassOff (parameters.lpfFreq->get()))
            beforeChug.add (*lpfFilter.state, 1);
    }

    if (tameOn)
    {
        beforeChug.add (*rumbleFilter.state, 2);
        beforeChug.add (*mudFilter.state, 3);
        afterChug.add (*honkFilter.state, 4);
        afterChug.add (*biteFilter.state, 5);
        afterChug.add (*harshFilter.state, 6);
        afterChug.add (*fizzFilter.state, 7);
    }

    const auto filteredChannels = std::min (static_cast<size_t> (numChannels), filterHistories.size());
    const auto numSamples = static_cast<size_t> (n);

    for (size_t channel = 0; channel < filteredChannels; ++channel)
        runCascade (beforeChug, filterHistories[channel], buffer.getWritePointer (static_cast<int> (channel)), numSamples);

    if (chugOn)
    {
        chugBand.setEnabled (true);
        chugBand.setParameters (chugCentre, chugRange, chugQ, chugThreshold, chugAttackMs, chugReleaseMs, chugHoldMs,
                                chugRatio);
        chugBand.process (juce::dsp::AudioBlock<float> (buffer));
        chugGain.store (chugBand.gainDb.load());
    }
    else
    {
        chugBand.setEnabled (false);
        chugGain.store (0.0f);
    }

    // Air ends the chain unless delta-listen is on.
    if (! delta)
        afterChug.add (*airFilter.state, 8);

    for (size_t channel = 0; channel < filteredChannels; ++channel)
        runCascade (afterChug, filterHistories[channel], buffer.getWritePointer (static_cast<int> (channel)), numSamples);

    if (! delta)
    {
        if (mixDry)
        {
            const auto dryWeight = 1.0f - mix;

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* wet = buffer.getWritePointer (channel);
                const auto* dry = mixDryBuffer.getReadPointer (channel);

                for (int i = 0; i < n; ++i)
                    wet[i] = dryWeight * dry[i] + mix * wet[i];
            }
        }

        buffer.applyGain (outputGain);
    }
    else
    {
        for (int channel = 0; channel < usedOutputs; ++channel)
        {
            auto* processed = buffer.getWritePointer (channel);
            const auto* reference = deltaDryBuffer.getReadPointer (channel);

            for (int i = 0; i < n; ++i)
                processed[i] = reference[i] - processed[i];
        }
    }

    outputLevelDb.store (measurePeakDb (buffer));

    for (int i = 0; i < scopeSamples; ++i)
        pushScopeSample (monoPre[i], monoOf (i));
}

void AudioPluginAudioProcessor::pushScopeSample (float pre, float post) noexcept
{
    if (scopeFifoIndex == scopeFifoSize)
    {
        // The editor owns the blocks while the flag is set; a fill that finds it set is dropped.
        if (! scopeBlockReady.load (std::memory_order_acquire))
        {
            std::copy (scopePreFifo.begin(), scopePreFifo.end(), scopePreBlock.begin());
            std::fill (scopePreBlock.begin() + scopeFifoSize, scopePreBlock.end(), 0.0f);
            std::copy (scopePostFifo.begin(), scopePostFifo.end(), scopePostBlock.begin());
            std::fill (scopePostBlock.begin() + scopeFifoSize, scopePostBlock.end(), 0.0f);
            scopeBlockReady.store (true, std::memory_order_release);
        }

        scopeFifoIndex = 0;
    }

    scopePreFifo[static_cast<size_t> (scopeFifoIndex)] = pre;
    scopePostFifo[static_cast<size_t> (scopeFifoIndex)] = post;
    ++scopeFifoIndex;
}

bool AudioPluginAudioProcessor::popScopeBlocks (float* preDestination, float* postDestination) noexcept
{
    if (! scopeBlockReady.load (std::memory_order_acquire))
        return false;

    std::copy (scopePreBlock.begin(), scopePreBlock.end(), preDestination);
    std::copy (scopePostBlock.begin(), scopePostBlock.end(), postDestination);
    scopeBlockReady.store (false, std::memory_order_release);
    return true;
}
} // namespace korvalin

/*
 * Runs the plugin's audio path. prepareToPlay sizes the nine static filters, their per-channel
 * histories, the Chug band and the scratch buffers. processBlock applies input gain and redesigns
 * all nine filters from the current parameters. It then runs the enabled high-pass, low-pass,
 * rumble and mud filters as one fused pass, then the dynamic Chug band, then honk, bite, harsh,
 * fizz and air as a second fused pass. After that it blends in the dry signal or forms the delta,
 * applies output gain and publishes the meter levels to atomics. A mono pre and post copy of each
 * block feeds a FIFO that hands whole blocks to the editor through one ready flag.
 */
#include "PluginProcessor.h"

#include "BiquadCascade.h"
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace korvalin
{
namespace
{
// Fixed settings of the Chug band.
constexpr float chugQ = 2.0f;
constexpr float chugAttackMs = 12.0f;
constexpr float chugReleaseMs = 80.0f;
constexpr float chugHoldMs = 0.0f;
// With a ratio above 1, targetGainDb takes its ratio branch: each dB over the threshold asks for
// 0.75 dB of cut, up to the range.
constexpr float chugRatio = 4.0f;
// Non-zero, so the setDetectorQ call in prepareToPlay switches the band-pass detector on ahead of
// the followers.
constexpr float chugDetectorQ = 0.8f;

/** A rate the filters can be designed for: finite and above 0. */
bool isUsableSampleRate (double rate) { return std::isfinite (rate) && rate > 0.0; }

// Sensitivity 0..100 maps to a threshold of 0 down to -48 dB, so 50 gives -24 dB; a higher
// sensitivity makes the band react to quieter lows.
float chugThresholdDb (float sensitivity) { return -(std::clamp (sensitivity, 0.0f, 100.0f) * 48.0f / 100.0f); }
// Range 0..100 maps to a cut limit of 0 down to -36 dB; the default of 50 gives -18 dB.
float chugRangeDb (float range) { return -(std::clamp (range, 0.0f, 100.0f) * 36.0f / 100.0f); }

// A block with an infinite sample measures +inf dB, and a meter that once takes a value
// that is not finite turns it into NaN for good. Such a block leaves the last published
// value standing: it says nothing true about the level, and neither silence nor full
// scale would be a better guess than what the meter showed a block earlier.
void publishLevel (std::atomic<float>& level, float value) noexcept
{
    // This also rejects NaN, so the meter keeps its last value after such a block.
    if (std::isfinite (value))
        level.store (value);
}

/** Up to five filters that run back to back in one pass. */
struct CascadeList
{
    // Raw coefficient pointers of the listed filters, in run order; each points at the five
    // normalised values b0, b1, b2, a1, a2 held in that filter's shared state.
    std::array<const float*, 5> coefficients {};
    // Slot of the matching filter in each channel's ChainHistories, so a filter keeps one history
    // whichever pass it runs in.
    std::array<size_t, 5> filterIndex {};
    size_t size = 0;

    void add (const juce::dsp::IIR::Coefficients<float>& c, size_t index) noexcept
    {
        // Stores a pointer, not a copy, so the coefficients must stay in place until runCascade
        // finishes; updateFilters writes them before the lists are built.
        coefficients[size] = c.getRawCoefficients();
        filterIndex[size] = index;
        ++size;
    }
};

// Writes a set into a filter's existing shared coefficient object, normalised by a0 exactly
// as JUCE's assignment from an array does (times 1 / a0), but in place: the assignment
// itself rebuilds its array element by element, which costs more than the design.
void assignCoefficients (juce::dsp::IIR::Coefficients<float>& target, const CoefficientSet& set) noexcept
{
    // A target whose array is not second order falls back to JUCE's own assignment.
    if (target.coefficients.size() != 5)
    {
        target = set;
        return;
    }

    const auto a0 = set[3];
    // A zero a0 gives a zero factor, so every written coefficient becomes 0 and the filter outputs
    // silence rather than infinities.
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    auto* raw = target.getRawCoefficients();
    raw[0] = set[0] * a0Inverse;
    raw[1] = set[1] * a0Inverse;
    raw[2] = set[2] * a0Inverse;
    // The set carries a0 at index 3, so a1 and a2 come from indices 4 and 5 and land in raw slots
    // 3 and 4.
    raw[3] = set[4] * a0Inverse;
    raw[4] = set[5] * a0Inverse;
}

template <size_t N>
void runCascade (const CascadeList& list, std::vector<ChainHistories>& histories, juce::AudioBuffer<float>& buffer,
                 size_t numChannels, size_t numSamples) noexcept
{
    // Builds the N stages for one channel in list order, pairing each coefficient pointer with
    // that channel's history slot for the filter.
    const auto stagesFor = [&list, &histories] (size_t channel)
    {
        std::array<CascadeStage, N> stages;

        for (size_t k = 0; k < N; ++k)
            stages[k] = { list.coefficients[k], &histories[channel][list.filterIndex[k]] };

        return stages;
    };

    const auto channelData = [&buffer] (size_t channel) { return buffer.getWritePointer (static_cast<int> (channel)); };
    size_t channel = 0;

#if KORVALIN_STEREO_CASCADE
    // When the stereo kernel is compiled in, channels go through it in pairs; an odd last channel,
    // or every channel otherwise, takes the mono loop below.
    for (; channel + 1 < numChannels; channel += 2)
        processStereoCascade (stagesFor (channel), stagesFor (channel + 1), channelData (channel), channelData (channel + 1),
                              numSamples);
#endif

    for (; channel < numChannels; ++channel)
        processCascade (stagesFor (channel), channelData (channel), numSamples);
}

/** Runs the listed filters over the first numChannels channels of the buffer. */
void runCascade (const CascadeList& list, std::vector<ChainHistories>& histories, juce::AudioBuffer<float>& buffer,
                 size_t numChannels, size_t numSamples) noexcept
{
    // Dispatches to a fixed-size instantiation so the stage count is known at compile time; an
    // empty list does nothing and leaves the buffer as it is.
    switch (list.size)
    {
        case 1: runCascade<1> (list, histories, buffer, numChannels, numSamples); break;
        case 2: runCascade<2> (list, histories, buffer, numChannels, numSamples); break;
        case 3: runCascade<3> (list, histories, buffer, numChannels, numSamples); break;
        case 4: runCascade<4> (list, histories, buffer, numChannels, numSamples); break;
        case 5: runCascade<5> (list, histories, buffer, numChannels, numSamples); break;
        default: break;
    }
}
} // namespace

// Peak over all channels and the whole block, in dB floored at -60; a buffer with no channels also
// reads -60.
float measurePeakDb (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0)
        return -60.0f;

    return juce::Decibels::gainToDecibels (buffer.getMagnitude (0, buffer.getNumSamples()), -60.0f);
}

void AudioPluginAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that reports 0, a negative rate, NaN or infinity would give every filter and
    // the Chug band infinite or wild coefficients for good: keep the last usable rate instead.
    if (isUsableSampleRate (newSampleRate))
        sampleRate.store (newSampleRate);

    // The spec and the histories cover the wider of the input and output layouts, so each channel
    // the host may pass gets its own filter state.
    const auto numChannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    // Uses the stored rate, which is still the previous one after the host reports an unusable
    // rate; a negative block size becomes 0.
    const juce::dsp::ProcessSpec spec { sampleRate.load(), static_cast<juce::uint32> (std::max (0, maximumExpectedSamplesPerBlock)),
                                        static_cast<juce::uint32> (numChannels) };

    for (auto* filter : { &hpfFilter, &lpfFilter, &rumbleFilter, &mudFilter, &honkFilter, &biteFilter,
                          &harshFilter, &fizzFilter, &airFilter })
        filter->prepare (spec);

    // Clears every channel's filter memory, so a re-prepare starts the chain from silence.
    filterHistories.assign (static_cast<size_t> (numChannels), ChainHistories {});

    chugBand.prepare (spec);
    // Set after prepare has cleared the detector history; a positive Q switches the detector on.
    chugBand.setDetectorQ (chugDetectorQ);

    // Restarts the scope from an empty FIFO and withdraws any block the editor has not taken yet.
    scopeFifoIndex = 0;
    scopeBlockReady.store (false);
    scopePreFifo.fill (0.0f);
    scopePostFifo.fill (0.0f);

    // Its size caps how many samples of each block reach the scope.
    monoPreBuffer.setSize (1, maximumExpectedSamplesPerBlock, false, false, true);
    deltaDryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock, false, false, true);
    mixDryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock, false, false, true);

    // The meters and the Chug gain rest at their idle values until the first block publishes.
    inputLevelDb.store (-60.0f);
    outputLevelDb.store (-60.0f);
    chugGain.store (0.0f);
}

// Called once per block: reads fifteen parameter values, designs all nine filters and writes them
// in place into each filter's shared coefficients, which the cascade lists then point at.
void AudioPluginAudioProcessor::updateFilters (double rate)
{
    if (! isUsableSampleRate (rate))
        rate = sampleRate.load();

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

    assignCoefficients (*hpfFilter.state, design.highPass);
    assignCoefficients (*lpfFilter.state, design.lowPass);
    assignCoefficients (*rumbleFilter.state, design.rumble);
    assignCoefficients (*mudFilter.state, design.mud);
    assignCoefficients (*honkFilter.state, design.honk);
    assignCoefficients (*biteFilter.state, design.bite);
    assignCoefficients (*harshFilter.state, design.harsh);
    assignCoefficients (*fizzFilter.state, design.fizz);
    assignCoefficients (*airFilter.state, design.air);
}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto n = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto usedOutputs = std::min (outs, numChannels);

    // Output channels with no matching input are zeroed before anything reads them.
    for (auto channel = ins; channel < usedOutputs; ++channel)
        buffer.clear (channel, 0, n);

    // An empty block, or one with no output channel, resets the meters and skips processing, so
    // filter and envelope state stay as they were.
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
    // Chug tilt -100..100 maps onto 100, 200 and 300 Hz on a log scale: 0 gives 200 Hz and -50
    // gives about 141 Hz.
    const auto chugCentre = tiltToFrequency (parameters.chugTilt->get(), 100.0f, 200.0f, 300.0f);
    const auto chugThreshold = chugThresholdDb (parameters.chugSensitivity->get());
    const auto chugRange = chugRangeDb (parameters.chugRange->get());
    const auto mix = parameters.mix->get() / 100.0f;
    const auto outputGain = juce::Decibels::decibelsToGain (parameters.outputLevel->get());
    const bool bypassed = parameters.bypass->get();
    const bool delta = deltaListen.load();

    // Bypass leaves the buffer untouched, without input gain, and both meters show its raw peak.
    if (bypassed)
    {
        const auto peak = measurePeakDb (buffer);
        publishLevel (inputLevelDb, peak);
        publishLevel (outputLevelDb, peak);
        chugGain.store (0.0f);
        return;
    }

    // The dry blend is needed only below 100 percent mix, and never in delta-listen, which outputs
    // a difference instead.
    const bool mixDry = mix < 1.0f && ! delta;

    if (mixDry)
    {
        // Copied before input gain, so the dry part of the blend carries no input gain but later
        // gets output gain with the rest.
        mixDryBuffer.setSize (numChannels, n, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            mixDryBuffer.copyFrom (channel, 0, buffer, channel, 0, n);
    }

    buffer.applyGain (inputGain);
    publishLevel (inputLevelDb, measurePeakDb (buffer));

    if (delta)
    {
        // Taken after input gain, so the delta holds only what the filters and Chug changed.
        deltaDryBuffer.setSize (numChannels, n, false, false, true);

        for (int channel = 0; channel < usedOutputs; ++channel)
            deltaDryBuffer.copyFrom (channel, 0, buffer, channel, 0, n);
    }

    const auto scopeSamples = std::min (monoPreBuffer.getNumSamples(), n);
    // Each summed channel is scaled by one over the output count, so a stereo pair is averaged:
    // (0.4 + 0.2) / 2 = 0.3.
    const auto channelWeight = 1.0f / static_cast<float> (outs);
    // Evaluated once on the input-gained signal and once at the end, which gives matching pre and
    // post views of the same samples.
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

    // Redesigning every block makes parameter changes take effect at block boundaries.
    updateFilters (sampleRate.load());

    // The chain runs as two fused passes around the Chug band; each pass does per sample
    // exactly what its filters would do one after another.
    CascadeList beforeChug, afterChug;

    // The high-pass and the low-pass join only when their frequency is not at the Off end of its
    // range.
    if (filtersOn)
    {
        if (! isHighPassOff (parameters.hpfFreq->get()))
            beforeChug.add (*hpfFilter.state, 0);

        if (! isLowPassOff (parameters.lpfFreq->get()))
            beforeChug.add (*lpfFilter.state, 1);
    }

    // Rumble and mud go before Chug and the four upper bands after it; they join whenever Tame is
    // on, even at 0 amount, where their peak filters are flat.
    if (tameOn)
    {
        beforeChug.add (*rumbleFilter.state, 2);
        beforeChug.add (*mudFilter.state, 3);
        afterChug.add (*honkFilter.state, 4);
        afterChug.add (*biteFilter.state, 5);
        afterChug.add (*harshFilter.state, 6);
        afterChug.add (*fizzFilter.state, 7);
    }

    // Channels beyond the prepared history count are skipped by both passes.
    const auto filteredChannels = std::min (static_cast<size_t> (numChannels), filterHistories.size());
    const auto numSamples = static_cast<size_t> (n);

    runCascade (beforeChug, filterHistories, buffer, filteredChannels, numSamples);

    if (chugOn)
    {
        chugBand.setEnabled (true);
        chugBand.setParameters (chugCentre, chugRange, chugQ, chugThreshold, chugAttackMs, chugReleaseMs, chugHoldMs,
                                chugRatio);
        // Only the first two channels of the block are processed here.
        chugBand.process (juce::dsp::AudioBlock<float> (buffer));
        // The meter gets the Chug gain of the block's last sample.
        publishLevel (chugGain, chugBand.gainDb.load());
    }
    else
    {
        chugBand.setEnabled (false);
        chugGain.store (0.0f);
    }

    // Air ends the chain unless delta-listen is on.
    if (! delta)
        afterChug.add (*airFilter.state, 8);

    runCascade (afterChug, filterHistories, buffer, filteredChannels, numSamples);

    if (! delta)
    {
        if (mixDry)
        {
            // Example: mix 75 gives 0.25 x dry + 0.75 x wet.
            const auto dryWeight = 1.0f - mix;

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* wet = buffer.getWritePointer (channel);
                const auto* dry = mixDryBuffer.getReadPointer (channel);

                for (int i = 0; i < n; ++i)
                    wet[i] = dryWeight * dry[i] + mix * wet[i];
            }
        }

        // Output gain applies only on this path; the delta signal is left at its own level.
        buffer.applyGain (outputGain);
    }
    else
    {
        // The delta output is the input-gained signal minus the processed one: what the chain
        // removed, without air and without mix.
        for (int channel = 0; channel < usedOutputs; ++channel)
        {
            auto* processed = buffer.getWritePointer (channel);
            const auto* reference = deltaDryBuffer.getReadPointer (channel);

            for (int i = 0; i < n; ++i)
                processed[i] = reference[i] - processed[i];
        }
    }

    // Read after output gain or delta, so the meter shows what leaves the plugin.
    publishLevel (outputLevelDb, measurePeakDb (buffer));

    // Post samples come from the final buffer, so the scope's post view includes output gain.
    for (int i = 0; i < scopeSamples; ++i)
        pushScopeSample (monoPre[i], monoOf (i));
}

void AudioPluginAudioProcessor::pushScopeSample (float pre, float post) noexcept
{
    // A full FIFO is published only when the next sample arrives; that sample then starts the new
    // FIFO at index 0.
    if (scopeFifoIndex == scopeFifoSize)
    {
        // The editor owns the blocks while the flag is set; a fill that finds it set is dropped.
        if (! scopeBlockReady.load (std::memory_order_acquire))
        {
            std::copy (scopePreFifo.begin(), scopePreFifo.end(), scopePreBlock.begin());
            // Block entries past the FIFO length are zero-padded.
            std::fill (scopePreBlock.begin() + scopeFifoSize, scopePreBlock.end(), 0.0f);
            std::copy (scopePostFifo.begin(), scopePostFifo.end(), scopePostBlock.begin());
            std::fill (scopePostBlock.begin() + scopeFifoSize, scopePostBlock.end(), 0.0f);
            // The release store makes the copied blocks visible to a reader that loads the flag
            // with acquire.
            scopeBlockReady.store (true, std::memory_order_release);
        }

        scopeFifoIndex = 0;
    }

    scopePreFifo[static_cast<size_t> (scopeFifoIndex)] = pre;
    scopePostFifo[static_cast<size_t> (scopeFifoIndex)] = post;
    ++scopeFifoIndex;
}

// Each destination must hold as many floats as the block arrays; when no block is ready this
// returns false and copies nothing.
bool AudioPluginAudioProcessor::popScopeBlocks (float* preDestination, float* postDestination) noexcept
{
    if (! scopeBlockReady.load (std::memory_order_acquire))
        return false;

    std::copy (scopePreBlock.begin(), scopePreBlock.end(), preDestination);
    std::copy (scopePostBlock.begin(), scopePostBlock.end(), postDestination);
    // Clearing the flag with release lets the audio thread's acquire load see that the copy is
    // done before it overwrites the blocks.
    scopeBlockReady.store (false, std::memory_order_release);
    return true;
}
} // namespace korvalin

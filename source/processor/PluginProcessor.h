#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

#include "BiquadCascade.h"
#include "ChugBand.h"
#include "../presets/PresetManager.h"

namespace korvalin
{
/** The object the host drives: one per plug-in instance. */
class AudioPluginAudioProcessor : public juce::AudioProcessor
{
public:
    /** Typed, non-owning pointers to the 26 parameters, in layout order. */
    struct Parameters
    {
        juce::AudioParameterFloat* inputLevel = nullptr;
        juce::AudioParameterFloat* hpfFreq = nullptr;
        juce::AudioParameterBool* filtersEnable = nullptr;
        juce::AudioParameterFloat* lpfFreq = nullptr;
        juce::AudioParameterBool* tameEnable = nullptr;
        juce::AudioParameterFloat* mudGain = nullptr;
        juce::AudioParameterFloat* mudTilt = nullptr;
        juce::AudioParameterFloat* rumbleGain = nullptr;
        juce::AudioParameterFloat* rumbleTilt = nullptr;
        juce::AudioParameterBool* chugEnable = nullptr;
        juce::AudioParameterFloat* chugTilt = nullptr;
        juce::AudioParameterFloat* chugSensitivity = nullptr;
        juce::AudioParameterFloat* chugRange = nullptr;
        juce::AudioParameterFloat* honkGain = nullptr;
        juce::AudioParameterFloat* honkTilt = nullptr;
        juce::AudioParameterFloat* biteGain = nullptr;
        juce::AudioParameterFloat* biteTilt = nullptr;
        juce::AudioParameterFloat* harshGain = nullptr;
        juce::AudioParameterFloat* harshTilt = nullptr;
        juce::AudioParameterFloat* fizzGain = nullptr;
        juce::AudioParameterFloat* fizzTilt = nullptr;
        juce::AudioParameterBool* bypass = nullptr;
        juce::AudioParameterBool* ioEnable = nullptr;
        juce::AudioParameterFloat* airGain = nullptr;
        juce::AudioParameterFloat* mix = nullptr;
        juce::AudioParameterFloat* outputLevel = nullptr;
    };

    static constexpr int scopeFifoSize = 2048;
    static constexpr int scopeBlockSize = 2 * scopeFifoSize;

    AudioPluginAudioProcessor();
    ~AudioPluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Preset operations for the editor, all forwarded to the preset manager.
    void reloadUserPresets();
    juce::var copySlot (const juce::String& fromSlot, const juce::String& toSlot);
    juce::var selectSlot (const juce::String& slot);
    juce::var deleteUserPreset (const juce::String& presetId);
    juce::var renameUserPreset (const juce::String& presetId, const juce::String& newName);
    juce::var overwriteSelectedUserPreset();
    juce::var saveAsNewUserPreset (const juce::String& name);
    juce::var loadPreset (const juce::String& presetId);
    juce::var getPresetSnapshot();

    /** The rate the processor runs at: the host's last usable rate, 44100 until it gives one.
        JUCE's getSampleRate() reports whatever the host asked for, usable or not. */
    double getRunningSampleRate() const noexcept { return sampleRate.load(); }

    /** Audio thread: appends one pre/post sample pair to the scope FIFOs. */
    void pushScopeSample (float pre, float post) noexcept;
    /** Message thread: copies a waiting pre/post pair (4096 floats each); true if one was waiting. */
    bool popScopeBlocks (float* preDestination, float* postDestination) noexcept;

    std::atomic<float> inputLevelDb { -60.0f };
    std::atomic<float> outputLevelDb { -60.0f };
    std::atomic<float> chugGain { 0.0f };
    std::atomic<bool> deltaListen { false };

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (Parameters& parametersToFill);
    void updateFilters (double rate);

    using StereoFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

public:
    Parameters parameters;
    juce::AudioProcessorValueTreeState parameterState;
    PresetManager presetManager;

private:
    StereoFilter hpfFilter, lpfFilter, rumbleFilter, mudFilter, honkFilter, biteFilter, harshFilter, fizzFilter, airFilter;
    ChugBand chugBand;

    std::array<float, scopeFifoSize> scopePreFifo {};
    std::array<float, scopeFifoSize> scopePostFifo {};

public:
    std::array<float, scopeBlockSize> scopePreBlock {};
    std::array<float, scopeBlockSize> scopePostBlock {};

private:
    int scopeFifoIndex = 0;

public:
    std::atomic<bool> scopeBlockReady { false };

private:
    juce::AudioBuffer<float> monoPreBuffer, deltaDryBuffer, mixDryBuffer;
    // Written by prepareToPlay, read by the audio thread and by the editor.
    std::atomic<double> sampleRate { 44100.0 };

    // Per-channel histories of the nine filters for the fused chain passes, sized in prepareToPlay.
    std::vector<ChainHistories> filterHistories;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessor)
};

/** Tilt -100..100 % moves a centre between three anchors in equal frequency ratios per half. */
float tiltToFrequency (float tilt, float lowHz, float midHz, float highHz);

/** Peak of the whole buffer in dB, floored at -60. */
float measurePeakDb (const juce::AudioBuffer<float>& buffer);

bool isHighPassOff (float value);
bool isLowPassOff (float value);
} // namespace korvalin

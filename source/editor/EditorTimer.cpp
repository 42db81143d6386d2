/*
 * Runs once per editor timer tick and pulls the processor's state into the widgets. Meter levels
 * are read from the processor's atomics on every tick. When new scope blocks are waiting, they are
 * windowed and transformed, then passed to the spectrum scope. Module dimming, frame power and the
 * bypass repaint change only when a state differs from the one seen on the last tick. The preset
 * bar is refreshed on every eighth tick.
 */
#include "EditorImpl.h"

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

namespace korvalin
{
namespace
{
/** A module counts as on when its switch is on, and also when the switch is missing. */
bool isModuleEnabled (juce::AudioProcessorValueTreeState& state, const juce::ParameterID& id)
{
    // A null result, meaning the id isn't registered, counts as on. Otherwise 0.5 is the on/off
    // threshold.
    const auto* value = state.getRawParameterValue (id.getParamID());
    return value == nullptr || value->load() >= 0.5f;
}
} // namespace

void AudioPluginAudioProcessorEditor::timerCallback()
{
    if (impl == nullptr)
        return;

    auto& d = *impl;
    auto& audioProcessor = d.processor;

    d.inputMeter->setLevel (audioProcessor.inputLevelDb.load());
    d.outputMeter->setLevel (audioProcessor.outputLevelDb.load());
    d.chugMeter->setLevel (audioProcessor.chugGain.load());

    // Returns true only when new blocks arrived; otherwise the scope keeps the bands it has.
    if (audioProcessor.popScopeBlocks (d.preFftData.data(), d.postFftData.data()))
    {
        // Both buffers are windowed and then transformed in place into magnitudes.
        d.fftWindow.multiplyWithWindowingTable (d.preFftData.data(), (size_t) Impl::fftSize);
        d.fftWindow.multiplyWithWindowingTable (d.postFftData.data(), (size_t) Impl::fftSize);
        d.fft.performFrequencyOnlyForwardTransform (d.preFftData.data());
        d.fft.performFrequencyOnlyForwardTransform (d.postFftData.data());

        // Full glow at 36 dB of cut or more.
        const float chugTarget = juce::jlimit (0.0f, 1.0f, -audioProcessor.chugGain.load() / 36.0f);
        d.spectrumScope->computeScopeBands (d.preFftData.data(), d.postFftData.data(),
                                            audioProcessor.getRunningSampleRate(), chugTarget);
    }

    const std::array<bool, 3> enabled { isModuleEnabled (d.parameterState, ParameterIds::filtersEnable),
                                        isModuleEnabled (d.parameterState, ParameterIds::tameEnable),
                                        isModuleEnabled (d.parameterState, ParameterIds::chugEnable) };
    const std::array<const std::vector<juce::Component*>*, 3> dimLists { &d.filtersControls, &d.tameControls,
                                                                         &d.chugControls };
    const std::array<ModuleFrame*, 3> frames { d.filtersFrame, d.tameFrame, d.chugFrame };

    for (size_t module = 0; module < enabled.size(); ++module)
    {
        // Only state changes do any work, so ticks where nothing changed set no alpha and no frame
        // power.
        if (enabled[module] == d.lastModuleEnabled[module])
            continue;

        d.lastModuleEnabled[module] = enabled[module];
        // Controls of a module that is switched off are drawn at 40% opacity.
        setControlsAlpha (*dimLists[module], enabled[module] ? 1.0f : 0.4f);
        frames[module]->setPowered (enabled[module]);
    }

    const bool bypassed = d.isBypassed();

    if (bypassed != d.lastBypassed)
    {
        d.lastBypassed = bypassed;
        // The whole editor is repainted so that paintOverChildren adds or removes the bypass veil.
        repaint();
    }

    if (++d.timerTicks % 8 == 0)
        d.refreshPresetBar();
}
} // namespace korvalin

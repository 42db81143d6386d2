/*
 * Builds the plug-in instance the host drives. It declares stereo input and output buses and
 * creates the parameter tree from a layout that also fills the typed parameter pointers. It then
 * hands that tree to a preset manager, and the editor-facing preset calls pass straight through to
 * the manager, returning its juce::var result unchanged. The bypass the host sees is the plug-in's
 * own bypass parameter, and the only layouts accepted are those whose input equals a mono or
 * stereo output.
 */
#include "PluginProcessor.h"

#include "../editor/PluginEditor.h"

namespace korvalin
{
// Members initialise in declaration order. First come the parameters, then parameterState, whose
// layout call fills those pointers, then presetManager, which takes the address of the finished
// tree. If parameters were declared after parameterState, its default nullptr values would
// overwrite the pointers the layout had just filled.
AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout (parameters)),
      presetManager (&parameterState, juce::File())
{
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor() = default;

const juce::String AudioPluginAudioProcessor::getName() const { return "Korvalin"; }

void AudioPluginAudioProcessor::releaseResources() {}

double AudioPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool AudioPluginAudioProcessor::acceptsMidi() const { return false; }
bool AudioPluginAudioProcessor::producesMidi() const { return false; }
bool AudioPluginAudioProcessor::isMidiEffect() const { return false; }

// Giving the host the plug-in's own bypass parameter keeps the host's bypass switch and that
// parameter as one value.
juce::AudioProcessorParameter* AudioPluginAudioProcessor::getBypassParameter() const { return parameters.bypass; }

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    // Each call builds a fresh editor, which the caller owns and deletes.
    return new AudioPluginAudioProcessorEditor (*this);
}

bool AudioPluginAudioProcessor::hasEditor() const { return true; }

// One fixed program: the wrapper then offers no program-change parameter.
int AudioPluginAudioProcessor::getNumPrograms() { return 1; }
int AudioPluginAudioProcessor::getCurrentProgram() { return 0; }
void AudioPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String AudioPluginAudioProcessor::getProgramName (int) { return {}; }
void AudioPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

// For example, mono in with mono out, or stereo both ways, passes; stereo in with mono out, or any
// surround set, is refused.
bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    const bool outputIsMonoOrStereo = output == juce::AudioChannelSet::mono()
                                   || output == juce::AudioChannelSet::stereo();
    return outputIsMonoOrStereo && input == output;
}

void AudioPluginAudioProcessor::reloadUserPresets() { presetManager.reloadUserPresets(); }

juce::var AudioPluginAudioProcessor::copySlot (const juce::String& fromSlot, const juce::String& toSlot)
{
    return presetManager.copySlot (fromSlot, toSlot);
}

juce::var AudioPluginAudioProcessor::selectSlot (const juce::String& slot) { return presetManager.selectSlot (slot); }

juce::var AudioPluginAudioProcessor::deleteUserPreset (const juce::String& presetId)
{
    return presetManager.deleteUserPreset (presetId);
}

juce::var AudioPluginAudioProcessor::renameUserPreset (const juce::String& presetId, const juce::String& newName)
{
    return presetManager.renameUserPreset (presetId, newName);
}

juce::var AudioPluginAudioProcessor::overwriteSelectedUserPreset() { return presetManager.overwriteSelectedUserPreset(); }

juce::var AudioPluginAudioProcessor::saveAsNewUserPreset (const juce::String& name)
{
    return presetManager.saveAsNewUserPreset (name);
}

juce::var AudioPluginAudioProcessor::loadPreset (const juce::String& presetId) { return presetManager.loadPreset (presetId); }

juce::var AudioPluginAudioProcessor::getPresetSnapshot() { return presetManager.getSnapshot(); }
} // namespace korvalin

// The VST3 factory calls this once for every instance the host creates.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new korvalin::AudioPluginAudioProcessor();
}

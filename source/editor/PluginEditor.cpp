/*
 * Creates the editor at a fixed 940 x 620 size around its Impl and runs the 33 ms update timer for
 * its lifetime.
 */
#include "PluginEditor.h"

#include "EditorImpl.h"
#include "processor/PluginProcessor.h"

namespace korvalin
{
namespace
{
constexpr int editorWidth = 940;
constexpr int editorHeight = 620;
constexpr int tickPeriodMs = 33;
} // namespace

AudioPluginAudioProcessorEditor::AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
{
    impl = std::make_unique<Impl> (*this, processorToEdit);

    setResizable (false, false);
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);
    setSize (editorWidth, editorHeight);

    // Started last, so the first tick finds the Impl built and the size set.
    startTimer (tickPeriodMs);
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    // No tick may run against a half-destroyed Impl.
    stopTimer();
    impl.reset();
}
} // namespace korvalin

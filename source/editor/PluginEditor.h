#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace korvalin
{
class AudioPluginAudioProcessor;

/** The plug-in's fixed 940 x 620 editor window. Its state lives in a private Impl;
    a 33 ms timer moves the processor's published values into the widgets. */
class AudioPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::Timer
{
public:
    explicit AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor& processor);
    ~AudioPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    // Lets the editor's tests reach the Impl's widgets and rectangles.
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessorEditor)
};
} // namespace korvalin

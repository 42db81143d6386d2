#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace korvalin::host
{
/** The host's view of a VST3 instance's state: JUCE's hosting code wraps the
    component (processor) state and the controller state in one block. These
    helpers take the plug-in's own component state out of that block and put a
    changed one back, the way a host's project file carries it. */
juce::MemoryBlock hostState (juce::AudioPluginInstance& instance);
void setHostState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostBlock);
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlock, const juce::MemoryBlock& componentState);

/** The plug-in's XML from its component state (binary XML wrapper, then JUCE's
    private trailer), or nullptr when the block holds none. */
std::unique_ptr<juce::XmlElement> pluginXmlOf (const juce::MemoryBlock& componentState);

/** Length of the binary XML part (header, text and its zero byte) at the start of a component state. */
size_t binaryXmlSize (const juce::MemoryBlock& componentState);

/** A component state holding the given XML, followed by the trailer of an existing one. */
juce::MemoryBlock componentStateWithXml (const juce::XmlElement& xml, const juce::MemoryBlock& original);
} // namespace korvalin::host

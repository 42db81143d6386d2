#include "../processor/PluginProcessor.h"

#include <cmath>

#include "JsonReading.h"
#include "NestingDepth.h"
#include "PresetJson.h"
#include "PresetManager.h"

namespace korvalin
{
namespace
{
const juce::Identifier presetStateType ("PRESET_STATE");

ParameterMap slotFromText (const juce::String& text)
{
    return varToParameterMap (parseJsonFromOutside (text));
}

// An element may carry "value" more than once (the XML reader keeps repeated
// attributes); JUCE's parameter tree reads only the first, so the rest go
// before anything is removed and a later one could come to the front.
void keepFirstValueOnly (juce::ValueTree& child, const juce::Identifier& value)
{
    int count = 0;

    for (int i = 0; i < child.getNumProperties(); ++i)
        if (child.getPropertyName (i) == value)
            ++count;

    if (count <= 1)
        return;

    const auto first = child.getProperty (value);

    while (child.hasProperty (value))
        child.removeProperty (value, nullptr);

    child.setProperty (value, first, nullptr);
}

// JUCE's parameter tree reads every child's "value" text as a number. "nan"
// would put a NaN into the parameter, and from there into every filter and the
// saved project: it reads as a missing value, which gives the default. A very
// long digit run or exponent would overflow JUCE's number reader.
void makeParameterValuesReadable (juce::ValueTree& tree)
{
    static const juce::Identifier value ("value");

    for (auto child : tree)
    {
        keepFirstValueOnly (child, value);

        // Anything but text (a "base64:" attribute gives binary) reads as 0.
        if (! child.getProperty (value).isString())
            continue;

        const auto text = child.getProperty (value).toString();
        const auto readable = withLongNumbersShortened (text);

        if (std::isnan (readable.getDoubleValue()))
            child.removeProperty (value, nullptr);
        else if (readable != text)
            child.setProperty (value, readable, nullptr);
    }
}

// What AudioProcessor::getXmlFromBinary reads, with the nesting checked before
// the parser sees the text.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    const auto xmlText = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, declaredLength));

    if (xmlNestsTooDeeply (xmlText))
        return {};

    return juce::parseXML (xmlText);
}
} // namespace

juce::ValueTree PresetManager::createStateTree()
{
    syncActiveSlot();

    const juce::ScopedLock scopedLock (lock);
    juce::ValueTree tree (presetStateType);
    tree.setProperty ("schemaVersion", 1, nullptr);
    tree.setProperty ("selectedPresetId", selectedPresetId, nullptr);
    tree.setProperty ("selectedPresetName", selectedPresetName, nullptr);
    tree.setProperty ("selectedPresetKind", selectedPresetKind, nullptr);
    tree.setProperty ("activeSlot", activeSlot, nullptr);
    tree.setProperty ("slotA", toJsonText (parameterMapToVar (slotA), false), nullptr);
    tree.setProperty ("slotB", toJsonText (parameterMapToVar (slotB), false), nullptr);
    return tree;
}

void PresetManager::restoreState (const juce::ValueTree& presetState)
{
    const juce::ScopedLock scopedLock (lock);

    const auto live = captureParameters();
    slotA = live;
    slotB = live;

    if (presetState.isValid() && presetState.hasType (presetStateType))
    {
        selectedPresetId = presetState.getProperty ("selectedPresetId", "custom").toString();
        selectedPresetName = presetState.getProperty ("selectedPresetName", "Custom").toString();
        selectedPresetKind = presetState.getProperty ("selectedPresetKind", "custom").toString();
        activeSlot = presetState.getProperty ("activeSlot", "A").toString() == "B" ? "B" : "A";

        auto mapA = slotFromText (presetState.getProperty ("slotA").toString());
        auto mapB = slotFromText (presetState.getProperty ("slotB").toString());

        if (! mapA.empty())
            slotA = std::move (mapA);

        if (! mapB.empty())
            slotB = std::move (mapB);
    }
    else
    {
        resetSelectionToCustom();
        activeSlot = "A";
    }

    if (selectedPresetKind == "user")
    {
        if (findUserPreset (selectedPresetId) == nullptr)
            resetSelectionToCustom();
    }
    else if (selectedPresetKind == "factory")
    {
        if (findPreset (selectedPresetId) == nullptr)
            resetSelectionToCustom();
    }

    bumpChangeCounter();
}

void AudioPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterState.copyState();
    state.addChild (presetManager.createStateTree(), -1, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void AudioPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto presetState = tree.getChildWithName (presetStateType);

    // Every copy goes: a second one left in the parameter tree would be saved again
    // ahead of the fresh child and read back in its place by the next restore.
    for (auto child = presetState; child.isValid(); child = tree.getChildWithName (presetStateType))
        tree.removeChild (child, nullptr);

    makeParameterValuesReadable (tree);
    parameterState.replaceState (tree);
    presetManager.restoreState (presetState);
}
} // namespace korvalin

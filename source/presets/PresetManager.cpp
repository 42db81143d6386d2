#include "PresetManager.h"

#include "../processor/ParameterIds.h"

namespace korvalin
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState* state, juce::File fileOverride)
    : parameterState (state), userPresetsFileOverride (std::move (fileOverride))
{
    buildFactoryPresets();

    userPresets.clear();
    loadUserPresetsFile (userPresets);

    slotA = captureParameters();
    slotB = slotA;
}

PresetManager::~PresetManager() = default;

const juce::Array<juce::String>& PresetManager::knownParameterIds()
{
    static const juce::Array<juce::String> ids = []
    {
        namespace P = ParameterIds;
        juce::Array<juce::String> list;

        for (const auto* id : { &P::inputLevel, &P::hpfFreq, &P::filtersEnable, &P::lpfFreq, &P::tameEnable,
                                &P::mudGain, &P::mudTilt, &P::rumbleGain, &P::rumbleTilt, &P::chugEnable,
                                &P::chugTilt, &P::chugSensitivity, &P::chugRange, &P::honkGain, &P::honkTilt,
                                &P::biteGain, &P::biteTilt, &P::harshGain, &P::harshTilt, &P::fizzGain,
                                &P::fizzTilt, &P::bypass, &P::ioEnable, &P::airGain, &P::mix, &P::outputLevel })
            list.add (id->getParamID());

        return list;
    }();

    return ids;
}

ParameterMap PresetManager::captureParameters() const
{
    ParameterMap map;

    for (const auto& id : knownParameterIds())
    {
        auto* parameter = parameterState->getParameter (id);

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            map[id] = parameter->getValue() >= 0.5f;
        else if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            map[id] = static_cast<double> (floatParameter->get());
    }

    return map;
}

void PresetManager::applyParameters (const ParameterMap& map)
{
    // Restores the earlier value, not false, so a nested push keeps the flag set.
    struct FlagRestorer
    {
        std::atomic<bool>& flag;
        const bool earlier;
        ~FlagRestorer() { flag = earlier; }
    } restorer { applyingPreset, applyingPreset.exchange (true) };

    for (const auto& id : knownParameterIds())
    {
        const auto entry = map.find (id);

        if (entry == map.end())
            continue;

        auto* parameter = parameterState->getParameter (id);

        if (parameter == nullptr)
            continue;

        float target = 0.0f;

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            target = static_cast<bool> (entry->second) ? 1.0f : 0.0f;
        }
        else
        {
            const auto& range = parameter->getNormalisableRange();
            const auto plain = static_cast<float> (static_cast<double> (entry->second));

            // A text such as "nan" in a hand-edited file must not reach the audio thread.
            if (std::isnan (plain))
                continue;

            target = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (plain)));
        }

        if (std::abs (parameter->getValue() - target) < 0.00001f)
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    }
}

void PresetManager::syncActiveSlot()
{
    if (applyingPreset.load())
        return;

    const auto live = captureParameters();
    const juce::ScopedLock scopedLock (lock);
    auto& target = activeSlotMap();

    if (! parameterMapsEqual (live, target))
    {
        target = live;
        bumpChangeCounter();
    }
}

void PresetManager::selectPreset (const PresetRecord& record)
{
    selectedPresetId = record.id;
    selectedPresetName = record.name;
    selectedPresetKind = record.kind;
}

void PresetManager::resetSelectionToCustom()
{
    selectedPresetId = "custom";
    selectedPresetName = "Custom";
    selectedPresetKind = "custom";
}

const PresetRecord* PresetManager::findPreset (const juce::String& presetId) const
{
    for (const auto& record : factoryPresets)
        if (record.id == presetId)
            return &record;

    for (const auto& record : userPresets)
        if (record.id == presetId)
            return &record;

    return nullptr;
}

PresetRecord* PresetManager::findUserPreset (const juce::String& presetId)
{
    for (auto& record : userPresets)
        if (record.id == presetId)
            return &record;

    return nullptr;
}

void PresetManager::bumpChangeCounter() noexcept
{
    changeCounter.fetch_add (1);
}

ParameterMap& PresetManager::activeSlotMap()
{
    return activeSlot == "B" ? slotB : slotA;
}

ParameterMap PresetManager::getSlotContents (const juce::String& slot) const
{
    const juce::ScopedLock scopedLock (lock);
    return slot == "B" ? slotB : slotA;
}
} // namespace korvalin

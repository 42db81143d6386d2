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

namespace
{
/** Raises a flag for its lifetime and then restores the earlier value, not false,
    so that a nested push keeps the flag raised for the outer one. */
struct RaisedFlag
{
    explicit RaisedFlag (std::atomic<bool>& f) : flag (f), earlier (f.exchange (true)) {}
    ~RaisedFlag() { flag = earlier; }

    std::atomic<bool>& flag;
    const bool earlier;

    JUCE_DECLARE_NON_COPYABLE (RaisedFlag)
};
} // namespace

void PresetManager::applyParameters (const ParameterMap& map)
{
    const RaisedFlag applying (applyingPreset);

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

void PresetManager::pushWithLockReleased (const ParameterMap& map)
{
    // The flag goes up while the lock is still held and comes down only after the lock is
    // taken again: a state save on another thread that gets the lock in between must find
    // it raised, or it would store the old live values into the slot just chosen or copied.
    const RaisedFlag applying (applyingPreset);
    const juce::ScopedUnlock unlocked (lock);
    applyParameters (map);
}

void PresetManager::syncActiveSlot()
{
    if (applyingPreset.load())
        return;

    // The flag is looked at again and the live values are taken only with the lock held:
    // values taken before another thread switched or copied a slot and pushed would be
    // stale by the time this thread got the lock, and would overwrite the new slot.
    const juce::ScopedLock scopedLock (lock);

    if (applyingPreset.load())
        return;

    const auto live = captureParameters();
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

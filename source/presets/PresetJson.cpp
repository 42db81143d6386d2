#include "PresetJson.h"

#include "PresetManager.h"

namespace korvalin
{
juce::var presetToVar (const PresetRecord& record)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("id", record.id);
    object->setProperty ("name", record.name);
    object->setProperty ("kind", record.kind);
    object->setProperty ("parameters", parameterMapToVar (record.parameters));
    return juce::var (object.release());
}

juce::var parameterMapToVar (const ParameterMap& map)
{
    auto object = std::make_unique<juce::DynamicObject>();

    for (const auto& id : PresetManager::knownParameterIds())
        if (const auto entry = map.find (id); entry != map.end())
            object->setProperty (juce::Identifier (id), entry->second);

    return juce::var (object.release());
}

ParameterMap varToParameterMap (const juce::var& value)
{
    ParameterMap map;

    if (auto* object = value.getDynamicObject())
    {
        for (const auto& id : PresetManager::knownParameterIds())
        {
            const auto& property = object->getProperty (juce::Identifier (id));

            if (! property.isVoid())
                map[id] = property;
        }
    }

    return map;
}

juce::String makeUserPresetId (const juce::String& name, juce::int64 millisecondsSinceEpoch)
{
    auto slug = name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");

    if (slug.isEmpty())
        slug = "preset";

    return "user-" + slug + "-" + juce::String::toHexString (millisecondsSinceEpoch);
}

juce::String makeUserPresetId (const juce::String& name)
{
    return makeUserPresetId (name, juce::Time::currentTimeMillis());
}
} // namespace korvalin

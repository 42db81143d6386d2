#include "PresetJson.h"

#include "PresetManager.h"

#include <cmath>

namespace korvalin
{
namespace
{
// JUCE 7.0.5's JSON writer ignores its limit on decimal places for doubles: between 1.0e-5
// and 1 it writes 16 to 20 of them (0.1000003814697266). Elsewhere its form keeps to 15.
juce::String jsonNumberText (double value)
{
    if (! std::isfinite (value))
        return "null";

    const auto magnitude = std::abs (value);

    if (! (magnitude > 1.0e-5 && magnitude < 1.0))
        return juce::var (value).toString();

    // Fifteen places, then trailing zeros off as JUCE does, keeping one digit after the point.
    const juce::String text (value, 15);
    auto length = text.length();

    while (text[length - 1] == '0' && text[length - 2] != '.')
        --length;

    return text.substring (0, length);
}

/** A double that writes itself into JUCE's JSON text in the form above. */
class JsonNumber final : public juce::DynamicObject
{
public:
    explicit JsonNumber (double v) : value (v) {}

    void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << jsonNumberText (value); }

private:
    double value;
};

/** A copy of the value for writing, with every double replaced by a JsonNumber. */
juce::var withNumbersForWriting (const juce::var& value)
{
    if (value.isDouble())
        return juce::var (new JsonNumber (static_cast<double> (value)));

    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;

        for (const auto& element : *array)
            copy.add (withNumbersForWriting (element));

        return copy;
    }

    if (auto* object = value.getDynamicObject())
    {
        auto copy = std::make_unique<juce::DynamicObject>();

        for (const auto& property : object->getProperties())
            copy->setProperty (property.name, withNumbersForWriting (property.value));

        return juce::var (copy.release());
    }

    return value;
}
} // namespace

juce::String toJsonText (const juce::var& value, bool allOnOneLine)
{
    return juce::JSON::toString (withNumbersForWriting (value), allOnOneLine, 15);
}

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

    // A value read from a file may be an array or an object: copy it, so that what goes
    // out (a snapshot above all) shares nothing with the map.
    for (const auto& id : PresetManager::knownParameterIds())
        if (const auto entry = map.find (id); entry != map.end())
            object->setProperty (juce::Identifier (id), entry->second.clone());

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

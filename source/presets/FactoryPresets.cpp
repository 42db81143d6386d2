/*
 * Builds the factory preset list from the parameters' current values. It holds a plain "Default"
 * preset, then one preset per tuned definition. Each tuned preset starts from the same captured
 * values and replaces the sixteen IDs in overrideIds with its own numbers, position by position.
 */
#include "FactoryPresets.h"

#include "PresetManager.h"

namespace korvalin
{
PresetRecord makeFactoryPreset (const juce::String& id, const juce::String& name, const ParameterMap& parameters)
{
    return { id, name, "factory", parameters };
}

namespace
{
// The sixteen IDs every factory preset but "default" sets, in the order they are applied.
const char* const overrideIds[] = { "EQ_HPF_FREQ", "EQ_LPF_FREQ", "EQ_MUD_GAIN", "EQ_MUD_TILT",
                                    "EQ_CHUG_SENSITIVITY", "EQ_CHUG_RANGE", "EQ_CHUG_TILT", "EQ_HONK_GAIN",
                                    "EQ_HONK_TILT", "EQ_BITE_GAIN", "EQ_BITE_TILT", "EQ_HARSH_GAIN",
                                    "EQ_HARSH_TILT", "EQ_FIZZ_GAIN", "EQ_FIZZ_TILT", "EQ_AIR_GAIN" };

struct FactoryPresetDefinition
{
    const char* id;
    const char* name;
    // Sized from overrideIds, so the i-th value always belongs to the i-th ID.
    double overrides[std::size (overrideIds)];
};

const FactoryPresetDefinition tunedPresets[] = {
    { "modern-tight", "Modern Tight", { 70, 10500, 28, -20, 58, 65, 0, 12, -10, 18, 10, 8, 0, 10, -15, 8 } },
    { "scooped-rhythm", "Scooped Rhythm", { 65, 11500, 18, -10, 55, 60, 0, 22, 0, 8, -5, 10, 0, 8, 0, 4 } },
    { "lead-cut", "Lead Cut", { 55, 12500, 12, 0, 50, 45, 0, 8, 0, 26, 5, 18, -5, 6, 0, 10 } },
    { "fizz-tamer", "Fizz Tamer", { 60, 9000, 10, 0, 50, 50, 0, 10, 0, 6, 0, 20, 10, 35, 0, -8 } },
};
} // namespace

void PresetManager::buildFactoryPresets()
{
    // Built from the live values at construction, which are the parameter defaults.
    const auto captured = captureParameters();

    // Clearing first keeps a repeated call from adding the presets twice.
    factoryPresets.clear();
    factoryPresets.push_back (makeFactoryPreset ("default", "Default", captured));

    for (const auto& definition : tunedPresets)
    {
        auto record = makeFactoryPreset (definition.id, definition.name, captured);

        for (size_t i = 0; i < std::size (overrideIds); ++i)
            record.parameters[overrideIds[i]] = definition.overrides[i];

        factoryPresets.push_back (std::move (record));
    }
}
} // namespace korvalin

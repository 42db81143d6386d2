/*
 * Pins the processor's parameter layout to a fixed 26-row table: order, ID, version hint, name,
 * label, flags, and for each switch or number its type, default and range. Further tests check
 * that the cached parameter pointers and the ID constants agree with that layout. They also check
 * where the high-pass and low-pass Off bands begin, and how those two parameters turn values into
 * text and text into values. Each test creates a fresh processor, and parameterWithId is the
 * shared lookup.
 */
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

using korvalin::AudioPluginAudioProcessor;

namespace
{
// Expected traits of one parameter; start, end and interval are checked only for rows that are not
// switches.
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float start, end, interval, defaultValue;
    const char* label;
};

// The table the host, the presets and the saved state all rely on.
const ParameterRow parameterTable[] = {
    { "EQ_INPUT_LEVEL", "Input Level", false, -18, 18, 0.1f, 0, "dB" },
    { "EQ_HPF_FREQ", "High-Pass Frequency", false, 20, 500, 1, 60, "" },
    { "EQ_FILTERS_ENABLE", "Filters Enabled", true, 0, 1, 1, 1, "Filters" },
    { "EQ_LPF_FREQ", "Low-Pass Frequency", false, 4000, 20000, 10, 12000, "" },
    { "EQ_TAME_ENABLE", "Tame Enabled", true, 0, 1, 1, 1, "Tame" },
    { "EQ_MUD_GAIN", "Mud Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_MUD_TILT", "Mud Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_RUMBLE_GAIN", "Rumble Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_RUMBLE_TILT", "Rumble Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_CHUG_ENABLE", "Chug Enabled", true, 0, 1, 1, 1, "Chug" },
    { "EQ_CHUG_TILT", "Chug Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_CHUG_SENSITIVITY", "Chug Sensitivity", false, 0, 100, 1, 0, "%" },
    { "EQ_CHUG_RANGE", "Chug Range", false, 0, 100, 1, 50, "%" },
    { "EQ_HONK_GAIN", "Honk Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_HONK_TILT", "Honk Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_BITE_GAIN", "Bite Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_BITE_TILT", "Bite Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_HARSH_GAIN", "Harsh Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_HARSH_TILT", "Harsh Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_FIZZ_GAIN", "Fizz Amount", false, 0, 100, 1, 0, "%" },
    { "EQ_FIZZ_TILT", "Fizz Tilt", false, -100, 100, 1, 0, "%" },
    { "EQ_BYPASS", "Plugin Bypass", true, 0, 1, 1, 0, "Bypass" },
    { "EQ_IO_ENABLE", "I/O Enabled", true, 0, 1, 1, 1, "Balance" },
    { "EQ_AIR_GAIN", "Air", false, -100, 100, 1, 0, "%" },
    { "EQ_MIX", "Mix", false, 0, 100, 1, 100, "%" },
    { "EQ_OUTPUT_LEVEL", "Output Level", false, -18, 18, 0.1f, 0, "dB" },
};

// Looks a parameter up by ID through the processor's parameter state and throws instead of
// returning null, so a missing ID fails the test with its name.
juce::RangedAudioParameter& parameterWithId (AudioPluginAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameterState.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *parameter;
}
} // namespace

TEST (ParameterLayout, EveryParameterMatchesTheTableInOrder)
{
    AudioPluginAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Asserted before the loop so that indexing the parameters and the 26-row table with the same
    // i stays in bounds.
    ASSERT_EQ (parameters.size(), 26);

    for (int i = 0; i < 26; ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);

        // Every parameter must be ranged; the order of getParameters is what the table's order is
        // compared against.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // A length limit of 100 leaves every name in the table unshortened.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (row.isSwitch)
        {
            auto* boolean = dynamic_cast<juce::AudioParameterBool*> (ranged);
            ASSERT_NE (boolean, nullptr);
            // Switch defaults are written as 0 or 1 in the table and compared as booleans; a fresh
            // processor reports its defaults.
            EXPECT_EQ (boolean->get(), row.defaultValue > 0.5f);
        }
        else
        {
            auto* number = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (number, nullptr);
            const auto& range = number->getNormalisableRange();
            // Exact float equality holds because both sides come from the same literals.
            EXPECT_EQ (range.start, row.start);
            EXPECT_EQ (range.end, row.end);
            EXPECT_EQ (range.interval, row.interval);
            // Skew 1 means each range maps linearly onto 0..1.
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
            EXPECT_EQ (number->get(), row.defaultValue);
        }
    }
}

// The processor's parameters struct caches one pointer per parameter; each must be the very object
// that parameterState hands out for that ID.
TEST (ParameterLayout, CachedPointersPointAtTheirOwnParameters)
{
    AudioPluginAudioProcessor processor;
    const auto& p = processor.parameters;

    const std::pair<juce::RangedAudioParameter*, const char*> members[] = {
        { p.inputLevel, "EQ_INPUT_LEVEL" }, { p.hpfFreq, "EQ_HPF_FREQ" }, { p.filtersEnable, "EQ_FILTERS_ENABLE" },
        { p.lpfFreq, "EQ_LPF_FREQ" }, { p.tameEnable, "EQ_TAME_ENABLE" }, { p.mudGain, "EQ_MUD_GAIN" },
        { p.mudTilt, "EQ_MUD_TILT" }, { p.rumbleGain, "EQ_RUMBLE_GAIN" }, { p.rumbleTilt, "EQ_RUMBLE_TILT" },
        { p.chugEnable, "EQ_CHUG_ENABLE" }, { p.chugTilt, "EQ_CHUG_TILT" }, { p.chugSensitivity, "EQ_CHUG_SENSITIVITY" },
        { p.chugRange, "EQ_CHUG_RANGE" }, { p.honkGain, "EQ_HONK_GAIN" }, { p.honkTilt, "EQ_HONK_TILT" },
        { p.biteGain, "EQ_BITE_GAIN" }, { p.biteTilt, "EQ_BITE_TILT" }, { p.harshGain, "EQ_HARSH_GAIN" },
        { p.harshTilt, "EQ_HARSH_TILT" }, { p.fizzGain, "EQ_FIZZ_GAIN" }, { p.fizzTilt, "EQ_FIZZ_TILT" },
        { p.bypass, "EQ_BYPASS" }, { p.ioEnable, "EQ_IO_ENABLE" }, { p.airGain, "EQ_AIR_GAIN" },
        { p.mix, "EQ_MIX" }, { p.outputLevel, "EQ_OUTPUT_LEVEL" },
    };

    for (const auto& [pointer, id] : members)
    {
        SCOPED_TRACE (id);
        ASSERT_NE (pointer, nullptr);
        EXPECT_EQ (pointer, &parameterWithId (processor, id));
    }
}

// Spot checks of the ID constants: two IDs and two version hints.
TEST (ParameterLayout, IdConstantsCarryVersionHintOne)
{
    namespace ids = korvalin::ParameterIds;
    EXPECT_EQ (ids::inputLevel.getParamID(), "EQ_INPUT_LEVEL");
    EXPECT_EQ (ids::outputLevel.getParamID(), "EQ_OUTPUT_LEVEL");
    EXPECT_EQ (ids::bypass.getVersionHint(), 1);
    EXPECT_EQ (ids::fizzTilt.getVersionHint(), 1);
}

// Each Off band reaches half a parameter step in from its end: 20.5 Hz for the high-pass with step
// 1 and 19995 Hz for the low-pass with step 10. The next snapped value, 21 or 19990, is therefore
// on.
TEST (FrequencyParameters, OffPredicatesHaveTheirThresholds)
{
    EXPECT_TRUE (korvalin::isHighPassOff (20.0f));
    EXPECT_TRUE (korvalin::isHighPassOff (20.5f));
    EXPECT_FALSE (korvalin::isHighPassOff (20.6f));
    EXPECT_TRUE (korvalin::isLowPassOff (20000.0f));
    EXPECT_TRUE (korvalin::isLowPassOff (19995.0f));
    EXPECT_FALSE (korvalin::isLowPassOff (19994.0f));
}

// The Off ends read as Off, and every other value reads as a whole number followed by Hz.
TEST (FrequencyParameters, ValueTexts)
{
    AudioPluginAudioProcessor processor;
    auto& highPass = parameterWithId (processor, "EQ_HPF_FREQ");
    auto& lowPass = parameterWithId (processor, "EQ_LPF_FREQ");

    struct Case
    {
        juce::RangedAudioParameter* parameter;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { &highPass, 20.0f, "Off" },   { &highPass, 21.0f, "21 Hz" },      { &highPass, 500.0f, "500 Hz" },
        { &highPass, 60.0f, "60 Hz" }, { &lowPass, 20000.0f, "Off" },      { &lowPass, 19990.0f, "19990 Hz" },
        { &lowPass, 4000.0f, "4000 Hz" }, { &lowPass, 12000.0f, "12000 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // getText takes the normalised value, hence the conversion first.
        EXPECT_EQ (c.parameter->getText (c.parameter->convertTo0to1 (c.value), 1024), c.text);
    }

    // A host asking for four characters still receives the whole text.
    EXPECT_EQ (lowPass.getText (lowPass.convertTo0to1 (12000.0f), 4), "12000 Hz");
}

// Off is matched regardless of case or surrounding whitespace and maps to that parameter's Off
// end. Any other text is read as a number: 150 stays 150, while off Hz, 12 kHz and empty text land
// on the range start, 4000 for the low-pass and 20 for the high-pass.
TEST (FrequencyParameters, TextParsing)
{
    AudioPluginAudioProcessor processor;
    auto& highPass = parameterWithId (processor, "EQ_HPF_FREQ");
    auto& lowPass = parameterWithId (processor, "EQ_LPF_FREQ");

    struct Case
    {
        juce::RangedAudioParameter* parameter;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { &lowPass, "off", 20000.0f },     { &lowPass, "  OfF ", 20000.0f }, { &highPass, "OFF", 20.0f },
        { &highPass, "\toff\n", 20.0f },   { &lowPass, "off Hz", 4000.0f },  { &highPass, "off Hz", 20.0f },
        { &lowPass, "12000 Hz", 12000.0f }, { &lowPass, "12 kHz", 4000.0f }, { &highPass, "150", 150.0f },
        { &highPass, "", 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // getValueForText returns a normalised value, so it is turned back into Hz before
        // comparing.
        const auto plain = c.parameter->convertFrom0to1 (c.parameter->getValueForText (c.text));
        EXPECT_FLOAT_EQ (plain, c.expected);
    }
}

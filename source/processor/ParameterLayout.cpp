/*
 * Builds the 26 host parameters and stores a raw pointer to each in the processor's Parameters
 * struct, which the audio code reads. They are added in the same order as their identifiers are
 * declared. Frequency parameters get text conversions that show "Off" at the end of the range that
 * takes the filter out. The same isHighPassOff and isLowPassOff tests decide in processBlock
 * whether those filters join the chain.
 */
#include "ParameterIds.h"
#include "PluginProcessor.h"

namespace korvalin
{
// With a 1 Hz step starting at 20 Hz, only the bottom value 20 counts as off; the half-step margin
// absorbs rounding.
bool isHighPassOff (float value) { return value <= 20.5f; }
// With a 10 Hz step, only the top value 20000 counts as off.
bool isLowPassOff (float value) { return value >= 19995.0f; }

namespace
{
using OffPredicate = bool (*) (float);

// The frequency parameters show their unit in the text, and the range end
// that takes the filter out of the chain reads "Off".
juce::String frequencyToText (float value, OffPredicate isOff)
{
    if (isOff (value))
        return "Off";

    // Rounded to whole hertz, so 59.6 shows as 60 Hz.
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float textToFrequency (const juce::String& text, float offValue)
{
    // Any letter case of "off", with surrounding spaces, returns the range end that takes the
    // filter out.
    if (text.trim().equalsIgnoreCase ("off"))
        return offValue;

    // Reads the leading number, so "60 Hz" parses as 60.
    return text.getFloatValue();
}

juce::NormalisableRange<float> linearRange (float start, float end, float interval)
{
    // A skew of 1 keeps the range linear.
    return { start, end, interval, 1.0f };
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout
    AudioPluginAudioProcessor::createParameterLayout (Parameters& p)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addFloatParameter = [&layout] (const juce::ParameterID& id, const juce::String& name,
                                        juce::NormalisableRange<float> range, float defaultValue,
                                        const juce::String& label, juce::AudioParameterFloat*& member)
    {
        auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);
        auto parameter = std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
        // The pointer is kept before the unique_ptr moves into the layout; moving the unique_ptr
        // leaves the parameter where it is, so the pointer still refers to it.
        member = parameter.get();
        layout.add (std::move (parameter));
    };

    auto addBoolParameter = [&layout] (const juce::ParameterID& id, const juce::String& name, bool defaultValue,
                                       const juce::String& label, juce::AudioParameterBool*& member)
    {
        auto attributes = juce::AudioParameterBoolAttributes().withLabel (label);
        auto parameter = std::make_unique<juce::AudioParameterBool> (id, name, defaultValue, attributes);
        member = parameter.get();
        layout.add (std::move (parameter));
    };

    auto addFrequencyParameter = [&layout] (const juce::ParameterID& id, const juce::String& name,
                                            juce::NormalisableRange<float> range, float defaultValue,
                                            float offValue, OffPredicate isOff,
                                            juce::AudioParameterFloat*& member)
    {
        // The host may ask for a shorter text; the full text is returned regardless.
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction ([isOff] (float value, int) { return frequencyToText (value, isOff); })
                              .withValueFromStringFunction ([offValue] (const juce::String& text) { return textToFrequency (text, offValue); });
        // Frequency parameters carry no unit label because their text already ends in Hz.
        auto parameter = std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
        member = parameter.get();
        layout.add (std::move (parameter));
    };

    namespace ids = ParameterIds;
    // Amounts run 0..100 in whole steps, tilts -100..100, and levels -18..+18 dB in 0.1 dB steps.
    const auto amount = linearRange (0.0f, 100.0f, 1.0f);
    const auto tilt = linearRange (-100.0f, 100.0f, 1.0f);
    const auto level = linearRange (-18.0f, 18.0f, 0.1f);

    addFloatParameter (ids::inputLevel, "Input Level", level, 0.0f, "dB", p.inputLevel);
    // The off value 20 is the range start, which isHighPassOff reports as off.
    addFrequencyParameter (ids::hpfFreq, "High-Pass Frequency", linearRange (20.0f, 500.0f, 1.0f), 60.0f, 20.0f, isHighPassOff, p.hpfFreq);
    addBoolParameter (ids::filtersEnable, "Filters Enabled", true, "Filters", p.filtersEnable);
    // Defaults to 12000 Hz, so the low-pass is in the chain from the start.
    addFrequencyParameter (ids::lpfFreq, "Low-Pass Frequency", linearRange (4000.0f, 20000.0f, 10.0f), 12000.0f, 20000.0f, isLowPassOff, p.lpfFreq);
    addBoolParameter (ids::tameEnable, "Tame Enabled", true, "Tame", p.tameEnable);
    addFloatParameter (ids::mudGain, "Mud Amount", amount, 0.0f, "%", p.mudGain);
    addFloatParameter (ids::mudTilt, "Mud Tilt", tilt, 0.0f, "%", p.mudTilt);
    addFloatParameter (ids::rumbleGain, "Rumble Amount", amount, 0.0f, "%", p.rumbleGain);
    addFloatParameter (ids::rumbleTilt, "Rumble Tilt", tilt, 0.0f, "%", p.rumbleTilt);
    addBoolParameter (ids::chugEnable, "Chug Enabled", true, "Chug", p.chugEnable);
    addFloatParameter (ids::chugTilt, "Chug Tilt", tilt, 0.0f, "%", p.chugTilt);
    addFloatParameter (ids::chugSensitivity, "Chug Sensitivity", amount, 0.0f, "%", p.chugSensitivity);
    // Defaults to 50, which chugRangeDb turns into an 18 dB cut limit.
    addFloatParameter (ids::chugRange, "Chug Range", amount, 50.0f, "%", p.chugRange);
    addFloatParameter (ids::honkGain, "Honk Amount", amount, 0.0f, "%", p.honkGain);
    addFloatParameter (ids::honkTilt, "Honk Tilt", tilt, 0.0f, "%", p.honkTilt);
    addFloatParameter (ids::biteGain, "Bite Amount", amount, 0.0f, "%", p.biteGain);
    addFloatParameter (ids::biteTilt, "Bite Tilt", tilt, 0.0f, "%", p.biteTilt);
    addFloatParameter (ids::harshGain, "Harsh Amount", amount, 0.0f, "%", p.harshGain);
    addFloatParameter (ids::harshTilt, "Harsh Tilt", tilt, 0.0f, "%", p.harshTilt);
    addFloatParameter (ids::fizzGain, "Fizz Amount", amount, 0.0f, "%", p.fizzGain);
    addFloatParameter (ids::fizzTilt, "Fizz Tilt", tilt, 0.0f, "%", p.fizzTilt);
    addBoolParameter (ids::bypass, "Plugin Bypass", false, "Bypass", p.bypass);
    addBoolParameter (ids::ioEnable, "I/O Enabled", true, "Balance", p.ioEnable);
    // Air reuses the tilt range, so it can both cut and boost.
    addFloatParameter (ids::airGain, "Air", tilt, 0.0f, "%", p.airGain);
    // Defaults to fully wet, which skips the dry copy in processBlock.
    addFloatParameter (ids::mix, "Mix", amount, 100.0f, "%", p.mix);
    addFloatParameter (ids::outputLevel, "Output Level", level, 0.0f, "dB", p.outputLevel);

    return layout;
}
} // namespace korvalin

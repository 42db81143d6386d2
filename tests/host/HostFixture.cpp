/*
 * Helpers that the host tests share. They find the bundle through environment variables, scan it
 * and load instances through JUCE's VST3 hosting, address parameters by the names the host shows,
 * and build lists of settings such as the defaults, the factory presets and the range extremes.
 * They also generate test signals and analyse the results. A setting is a host name with a plain
 * value; parameterRanges maps it to a normalised value for setPlainValue. processedByFreshInstance
 * chains loading, applying settings and block-wise processing into one call.
 */
#include "HostFixture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace korvalin::host
{
juce::File bundleUnderTest()
{
    // The first variable that is set and not empty wins, so KORVALIN_VST3_BUNDLE takes precedence
    // over KORVALIN_DEFAULT_BUNDLE; with neither set, a default File with an empty path is
    // returned.
    for (auto* variable : { "KORVALIN_VST3_BUNDLE", "KORVALIN_DEFAULT_BUNDLE" })
        if (auto* path = std::getenv (variable); path != nullptr && *path != 0)
            return juce::File (juce::String::fromUTF8 (path));

    return {};
}

juce::File moduleFileForHosting()
{
    const auto bundle = bundleUnderTest();
   #if JUCE_WINDOWS
    // On Windows a bundle folder is handed on as the module inside Contents/x86_64-win that
    // carries the bundle's own name; a path that is not a folder passes unchanged.
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
   #endif
    return bundle;
}

juce::PluginDescription describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, moduleFileForHosting().getFullPathName());

    // A count other than one fails the test, but the first description found is still returned
    // when there is one.
    if (found.size() != 1)
        ADD_FAILURE() << "expected one plug-in in " << bundleUnderTest().getFullPathName() << ", found " << found.size();

    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance (double sampleRate, int blockSize)
{
    // One description for the whole run: scanning the bundle for every instance
    // would only make the suite slower.
    static const auto description = describeBundle();

    // Each call builds its own format manager, which takes ownership of the format added to it.
    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    // The rate and block size only go to instance creation; preparing is left to the caller or to
    // loadPreparedInstance.
    auto instance = manager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not load the plug-in: " << error;

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadPreparedInstance (double sampleRate, int blockSize)
{
    auto instance = loadInstance (sampleRate, blockSize);

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);

    return instance;
}

// Exact name match, first match wins; nullptr when no parameter carries the name.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

//==============================================================================
const std::vector<ParameterRange>& parameterRanges()
{
    // Rows follow the host's parameter order: name, plain start, plain end, plain default, and
    // whether the parameter is an on/off switch.
    static const std::vector<ParameterRange> ranges {
        { "Input Level", -18.0f, 18.0f, 0.0f, false },
        { "High-Pass Frequency", 20.0f, 500.0f, 60.0f, false },
        { "Filters Enabled", 0.0f, 1.0f, 1.0f, true },
        { "Low-Pass Frequency", 4000.0f, 20000.0f, 12000.0f, false },
        { "Tame Enabled", 0.0f, 1.0f, 1.0f, true },
        { "Mud Amount", 0.0f, 100.0f, 0.0f, false },
        { "Mud Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Rumble Amount", 0.0f, 100.0f, 0.0f, false },
        { "Rumble Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Chug Enabled", 0.0f, 1.0f, 1.0f, true },
        { "Chug Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Chug Sensitivity", 0.0f, 100.0f, 0.0f, false },
        { "Chug Range", 0.0f, 100.0f, 50.0f, false },
        { "Honk Amount", 0.0f, 100.0f, 0.0f, false },
        { "Honk Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Bite Amount", 0.0f, 100.0f, 0.0f, false },
        { "Bite Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Harsh Amount", 0.0f, 100.0f, 0.0f, false },
        { "Harsh Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Fizz Amount", 0.0f, 100.0f, 0.0f, false },
        { "Fizz Tilt", -100.0f, 100.0f, 0.0f, false },
        { "Plugin Bypass", 0.0f, 1.0f, 0.0f, true },
        { "I/O Enabled", 0.0f, 1.0f, 1.0f, true },
        { "Air", -100.0f, 100.0f, 0.0f, false },
        { "Mix", 0.0f, 100.0f, 100.0f, false },
        { "Output Level", -18.0f, 18.0f, 0.0f, false },
    };
    return ranges;
}

void setPlainValue (juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    for (const auto& range : parameterRanges())
    {
        // A name missing from this table fails with "no range known", while a name in the table
        // that the instance lacks fails differently.
        if (name != range.name)
            continue;

        auto* parameter = findParameter (instance, name);

        if (parameter == nullptr)
        {
            ADD_FAILURE() << "the host sees no parameter named " << name;
            return;
        }

        // Linear mapping from plain to normalised: Input Level 6 dB gives (6 + 18) / 36 ≈ 0.667,
        // and High-Pass 60 Hz gives (60 - 20) / 480 ≈ 0.083.
        parameter->setValueNotifyingHost ((plainValue - range.start) / (range.end - range.start));
        return;
    }

    ADD_FAILURE() << "no range known for " << name;
}

void applySettings (juce::AudioPluginInstance& instance, const Settings& settings)
{
    // Applied in list order, so a later entry for the same name overwrites an earlier one;
    // factorySettings and extremeSettings depend on this.
    for (const auto& [name, value] : settings)
        setPlainValue (instance, name, value);
}

Settings flatChain()
{
    // The high-pass sits at the bottom of its range and the low-pass at the top, every amount,
    // Chug Range and Air are 0, Mix is 100 and bypass is off.
    return {
        { "Input Level", 0.0f },        { "Filters Enabled", 1.0f }, { "High-Pass Frequency", 20.0f },
        { "Low-Pass Frequency", 20000.0f }, { "Tame Enabled", 1.0f }, { "Rumble Amount", 0.0f },
        { "Mud Amount", 0.0f },         { "Honk Amount", 0.0f },     { "Bite Amount", 0.0f },
        { "Harsh Amount", 0.0f },       { "Fizz Amount", 0.0f },     { "Chug Enabled", 1.0f },
        { "Chug Range", 0.0f },         { "Air", 0.0f },             { "Mix", 100.0f },
        { "Output Level", 0.0f },       { "Plugin Bypass", 0.0f },
    };
}

std::vector<std::pair<std::string, Settings>> factorySettings()
{
    Settings defaults;

    for (const auto& range : parameterRanges())
        defaults.emplace_back (range.name, range.defaultValue);

    // Position i names the parameter for column i of every preset row below; there are 16 names
    // for 16 values.
    const char* overriddenNames[] = { "High-Pass Frequency", "Low-Pass Frequency", "Mud Amount", "Mud Tilt",
                                      "Chug Sensitivity", "Chug Range", "Chug Tilt", "Honk Amount", "Honk Tilt",
                                      "Bite Amount", "Bite Tilt", "Harsh Amount", "Harsh Tilt", "Fizz Amount",
                                      "Fizz Tilt", "Air" };

    struct Overrides
    {
        const char* id;
        float values[16];
    };
    const Overrides presets[] = {
        { "modern-tight", { 70, 10500, 28, -20, 58, 65, 0, 12, -10, 18, 10, 8, 0, 10, -15, 8 } },
        { "scooped-rhythm", { 65, 11500, 18, -10, 55, 60, 0, 22, 0, 8, -5, 10, 0, 8, 0, 4 } },
        { "lead-cut", { 55, 12500, 12, 0, 50, 45, 0, 8, 0, 26, 5, 18, 0, 6, 0, 10 } },
        { "fizz-tamer", { 60, 9000, 10, 0, 50, 50, 0, 10, 0, 6, 0, 20, 10, 35, 0, -8 } },
    };

    // The first entry holds the range defaults alone, so index 1 is "modern-tight" and the list
    // has five entries.
    std::vector<std::pair<std::string, Settings>> result { { "default", defaults } };

    for (const auto& preset : presets)
    {
        // Overrides are appended after the defaults rather than replacing them; applySettings then
        // sets the default first and the preset value last.
        auto settings = defaults;

        for (size_t i = 0; i < 16; ++i)
            settings.emplace_back (overriddenNames[i], preset.values[i]);

        result.emplace_back (preset.id, settings);
    }

    return result;
}

Settings extremeSettings (bool atTop)
{
    Settings settings;

    // Each switch is set to 1, including Plugin Bypass, and each continuous parameter goes to its
    // end or its start.
    for (const auto& range : parameterRanges())
        settings.emplace_back (range.name, range.isSwitch ? 1.0f : (atTop ? range.end : range.start));

    // Appended after the loop's Plugin Bypass entry, this 0 wins when the list is applied in
    // order, so the extremes are heard unbypassed.
    settings.emplace_back ("Plugin Bypass", 0.0f);
    return settings;
}

// Normalised values in the host's parameter order, ready for comparing before and after a change.
std::vector<float> normalisedValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

//==============================================================================
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    // One empty MIDI buffer serves every block.
    juce::MidiBuffer midi;

    // The last block may be shorter: 1000 samples at block size 256 run as 256, 256, 256 and 232.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        // This block refers to the buffer's own memory at the offset start rather than copying it,
        // so processing writes the result into the buffer in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        instance.processBlock (block, midi);
    }
}

juce::AudioBuffer<float> processedByFreshInstance (const Settings& settings, const juce::AudioBuffer<float>& input,
                                                   double sampleRate, int blockSize)
{
    // If loading fails, the unprocessed copy of the input comes back; loadInstance has already
    // recorded the failure.
    auto output = input;
    auto instance = loadPreparedInstance (sampleRate, blockSize);

    if (instance == nullptr)
        return output;

    applySettings (*instance, settings);
    processInBlocks (*instance, output, blockSize);
    return output;
}

juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase is computed in double for each sample index; 1 kHz at 48 kHz reaches a quarter
        // period at sample 12, where the value equals the amplitude.
        const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // A fixed seed gives the same noise on every run; each channel takes the next stretch of the
    // sequence, so the channels differ.
    juce::Random random (seed);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

std::string findBadSample (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = buffer.getSample (channel, i);
            // A denormal is a non-zero value smaller in magnitude than the smallest normal float;
            // zero is not flagged, and the first bad sample found, channel by channel, is the one
            // reported.
            const char* what = std::isnan (value)   ? "NaN"
                             : std::isinf (value) ? "infinity"
                             : (value != 0.0f && std::abs (value) < std::numeric_limits<float>::min()) ? "denormal"
                                                                                                     : nullptr;
            if (what != nullptr)
            {
                std::ostringstream text;
                text << what << " (" << value << ") at channel " << channel << ", sample " << i;
                return text.str();
            }
        }
    }

    return {};
}

double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int end, double sampleRate, double frequency)
{
    double sine = 0.0, cosine = 0.0;

    for (int i = start; i < end; ++i)
    {
        // This correlates the samples with a sine and a cosine at one frequency: a sine of
        // amplitude A over whole periods sums to about A times the sample count over 2, so the
        // result is about A. The range must hold at least one sample.
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        sine += buffer.getSample (channel, i) * std::sin (phase);
        cosine += buffer.getSample (channel, i) * std::cos (phase);
    }

    return 2.0 * std::sqrt (sine * sine + cosine * cosine) / (end - start);
}

std::string firstDifference (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, float tolerance)
{
    // A difference in size is reported before any sample is compared.
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return "the buffers differ in size";

    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
    {
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const auto a = actual.getSample (channel, i);
            const auto e = expected.getSample (channel, i);

            // The comparison is negated so that NaN on either side counts as a difference.
            if (! (std::abs (a - e) <= tolerance))
            {
                std::ostringstream text;
                text.precision (9);
                text << "channel " << channel << ", sample " << i << ": got " << a << ", expected " << e;
                return text.str();
            }
        }
    }

    return {};
}

void pumpMessages (int milliseconds)
{
    // Runs the message loop on the calling thread for the given time, so that queued asynchronous
    // updates, repaints and window events get delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace korvalin::host

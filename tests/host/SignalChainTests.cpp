/*
 * Runs tones and noise through a loaded instance of the bundle and checks the levels and samples
 * that come out. gainDbThroughChain loads an instance, optionally switches it to mono, and
 * prepares it. It applies the flat chain and then a case's settings, and processes a sine in
 * blocks. It then compares the tone's amplitude in input and output as a dB figure that the tests
 * hold against expected values with a tolerance. The other tests compare output with the input,
 * scaled by a known gain, sample by sample: a flat or switched-off chain, bypass, the host's
 * bypassed path, and a Mix of zero.
 */
#include "HostFixture.h"

#include <cmath>

using namespace korvalin::host;

// What the chain does to sound, heard from the host: a sine goes through the
// loaded bundle and the level of its frequency in the output is measured over
// the second half of the run, after the filters have settled.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// One second at 48 kHz, so the measured second half spans samples 24000 to 48000.
constexpr int length = 48000;

struct ToneCase
{
    const char* what;
    Settings settings;
    double frequency;
    double expectedDb;
    // Absolute margin for EXPECT_NEAR around expectedDb; the cut cases allow 0.5 dB, the filter
    // corners 0.1 dB.
    double toleranceDb;
};

// Returns NaN when no instance loads, and EXPECT_NEAR against NaN always fails, so a missing
// bundle fails every tone case.
double gainDbThroughChain (const Settings& settings, double frequency, int numChannels)
{
    auto instance = loadInstance (rate, blockSize);

    if (instance == nullptr)
        return std::nan ("");

    // The layout is set before prepareToPlay so the plug-in prepares for the single channel it
    // will be fed.
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (instance->setBusesLayout (mono));
    }

    instance->prepareToPlay (rate, blockSize);
    // Every case starts from the flat chain, so any parameter a case does not name stays flat
    // rather than at its default.
    applySettings (*instance, flatChain());
    applySettings (*instance, settings);

    const auto input = makeSine (numChannels, length, rate, frequency, 0.25f);
    auto output = input;
    processInBlocks (*instance, output, blockSize);

    // findBadSample gives an empty string when nothing is wrong; any text it returns describes the
    // offending sample.
    EXPECT_EQ (findBadSample (output), "");

    // Channel numChannels - 1 is channel 1 in stereo and channel 0 in mono. For example, out =
    // 0.125 against in = 0.25 gives 20 * log10 (0.5), about -6.02 dB.
    const auto in = amplitudeAt (input, numChannels - 1, length / 2, length, rate, frequency);
    const auto out = amplitudeAt (output, numChannels - 1, length / 2, length, rate, frequency);
    return 20.0 * std::log10 (out / in);
}

std::vector<ToneCase> toneCases()
{
    // The -3.01 dB corner figure is 20 * log10 (1 / sqrt 2), the level of a second-order
    // Butterworth-style filter at its cutoff.
    return {
        { "flat chain passes 1 kHz unchanged", {}, 1000.0, 0.0, 0.01 },
        { "Rumble at 100 % cuts 120 Hz by 12 dB", { { "Rumble Amount", 100.0f } }, 120.0, -12.0, 0.5 },
        { "Rumble at 50 % cuts 120 Hz by 6 dB", { { "Rumble Amount", 50.0f } }, 120.0, -6.0, 0.5 },
        { "Rumble tilted to +100 % cuts 180 Hz by 12 dB", { { "Rumble Amount", 100.0f }, { "Rumble Tilt", 100.0f } }, 180.0, -12.0, 0.5 },
        { "Mud at 100 % cuts 380 Hz by 12 dB", { { "Mud Amount", 100.0f } }, 380.0, -12.0, 0.5 },
        { "Fizz at 100 % cuts 6 kHz by 12 dB", { { "Fizz Amount", 100.0f } }, 6000.0, -12.0, 0.5 },
        { "high-pass at 100 Hz is 3 dB down at 100 Hz", { { "High-Pass Frequency", 100.0f } }, 100.0, -3.01, 0.1 },
        { "low-pass at 8 kHz is 3 dB down at 8 kHz", { { "Low-Pass Frequency", 8000.0f } }, 8000.0, -3.01, 0.1 },
        { "Air at +100 % lifts 10 kHz by 12 dB", { { "Air", 100.0f } }, 10000.0, 12.0, 0.1 },
        { "Air at -100 % cuts 10 kHz by 12 dB", { { "Air", -100.0f } }, 10000.0, -12.0, 0.1 },
        { "input level +6 dB lifts everything by 6 dB", { { "Input Level", 6.0f } }, 1000.0, 6.0, 0.05 },
        { "output level -6 dB lowers everything by 6 dB", { { "Output Level", -6.0f } }, 1000.0, -6.0, 0.05 },
        { "Tame off leaves a full Rumble cut out", { { "Rumble Amount", 100.0f }, { "Tame Enabled", 0.0f } }, 120.0, 0.0, 0.05 },
        { "Filters off leave the high-pass out", { { "High-Pass Frequency", 500.0f }, { "Filters Enabled", 0.0f } }, 100.0, 0.0, 0.05 },
    };
}
} // namespace

TEST (HostSignalChain, TonesComeOutAtTheExpectedLevel)
{
    for (const auto& c : toneCases())
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (gainDbThroughChain (c.settings, c.frequency, 2), c.expectedDb, c.toleranceDb);
    }
}

TEST (HostSignalChain, MonoLayoutHearsTheSameCuts)
{
    EXPECT_NEAR (gainDbThroughChain ({ { "Rumble Amount", 100.0f } }, 120.0, 1), -12.0, 0.5);
    EXPECT_NEAR (gainDbThroughChain ({ { "Air", 100.0f } }, 10000.0, 1), 12.0, 0.1);
}

TEST (HostSignalChain, FlatOrSwitchedOffChainPassesInputTimesInputGain)
{
    // Delta-listen is the editor's switch, not a parameter: from the host it is
    // always off, so the output is the processed signal, never the difference.
    auto switchedOff = extremeSettings (true);
    // These are appended after the extreme values, leaving Input Level as the only setting that
    // can still change the level.
    switchedOff.insert (switchedOff.end(), { { "Filters Enabled", 0.0f }, { "Tame Enabled", 0.0f }, { "Chug Enabled", 0.0f },
                                             { "Air", 0.0f }, { "Mix", 100.0f }, { "Output Level", 0.0f } });

    const std::pair<const char*, Settings> cases[] = {
        { "every module on and flat", flatChain() },
        { "every module switched off, the rest at the top", switchedOff },
    };

    for (const auto& [what, settings] : cases)
    {
        SCOPED_TRACE (what);
        auto instance = loadPreparedInstance (rate, blockSize);
        ASSERT_NE (instance, nullptr);
        applySettings (*instance, settings);
        // Set after the case settings so that both cases expect the same -6 dB gain, about 0.501.
        setPlainValue (*instance, "Input Level", -6.0f);

        const auto input = makeNoise (2, 4 * blockSize, 0.5f);
        auto output = input;
        processInBlocks (*instance, output, blockSize);

        auto expected = input;
        expected.applyGain (juce::Decibels::decibelsToGain (-6.0f));
        EXPECT_EQ (firstDifference (output, expected, 1.0e-5f), "");
    }
}

TEST (HostSignalChain, BypassIsSampleExact)
{
    auto instance = loadPreparedInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, extremeSettings (true));

    // Let the filters build up history first: bypass must not leak any of it.
    auto warmUp = makeNoise (2, 8 * blockSize, 0.5f, 7);
    processInBlocks (*instance, warmUp, blockSize);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Normalised 1.0 switches the bypass on; firstDifference without a tolerance then demands
    // bit-identical output.
    bypass->setValueNotifyingHost (1.0f);

    for (int block = 0; block < 8; ++block)
    {
        SCOPED_TRACE ("bypassed block " + std::to_string (block));
        const auto input = makeNoise (2, blockSize, 0.9f, 100 + block);
        auto output = input;
        processInBlocks (*instance, output, blockSize);
        EXPECT_EQ (firstDifference (output, input), "");
    }
}

TEST (HostSignalChain, HostsBypassedProcessingUsesThePluginsBypass)
{
    // Hosts built on JUCE bypass through processBlockBypassed, which switches the
    // plug-in's own bypass parameter on and, at the next plain call, off again.
    auto instance = loadPreparedInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, extremeSettings (true));
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE ("bypassed block " + std::to_string (block));
        const auto input = makeNoise (2, blockSize, 0.5f, 200 + block);
        auto output = input;
        instance->processBlockBypassed (output, midi);
        EXPECT_EQ (firstDifference (output, input), "");
        // processBlockBypassed must leave the plug-in's own bypass parameter on after every block,
        // not just the first.
        EXPECT_EQ (findParameter (*instance, "Plugin Bypass")->getValue(), 1.0f);
    }

    const auto input = makeNoise (2, blockSize, 0.5f, 300);
    auto output = input;
    instance->processBlock (output, midi);
    // One plain processBlock must turn the bypass off again, and the output must then differ from
    // the input by more than 1e-3 somewhere.
    EXPECT_EQ (findParameter (*instance, "Plugin Bypass")->getValue(), 0.0f);
    EXPECT_NE (firstDifference (output, input, 1.0e-3f), "") << "processing must resume after the host's bypass ends";
}

TEST (HostSignalChain, MixAtZeroGivesDryInputTimesOutputGain)
{
    auto instance = loadPreparedInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, extremeSettings (true));
    setPlainValue (*instance, "Mix", 0.0f);
    // With Mix at zero, the +12 dB input level (about 3.98 times) must not appear at all; only the
    // output level's roughly 0.501 may.
    setPlainValue (*instance, "Input Level", 12.0f);
    setPlainValue (*instance, "Output Level", -6.0f);

    const auto input = makeNoise (2, 8 * blockSize, 0.5f, 3);
    auto output = input;
    processInBlocks (*instance, output, blockSize);

    auto expected = input;
    expected.applyGain (juce::Decibels::decibelsToGain (-6.0f));
    EXPECT_EQ (firstDifference (output, expected, 1.0e-6f), "") << "the input level must act on the processed part only";
}

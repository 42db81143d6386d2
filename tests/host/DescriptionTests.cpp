/*
 * Checks the built VST3 bundle from the host's side, through the fixture's describeBundle,
 * loadInstance and loadPreparedInstance. Each test loads a fresh instance and compares what the
 * host sees with fixed expectations: the scanned description and channel counts, latency and tail,
 * the parameter list with its names and labels, value texts, the accepted bus layouts, and one
 * processed block. The expectedParameters table below gives the order in which the host must list
 * the parameters.
 */
#include "HostFixture.h"

using namespace korvalin::host;

TEST (HostDescription, IdentifiesAsKorvalinEffect)
{
    const auto description = describeBundle();
    EXPECT_EQ (description.name, "Korvalin");
    EXPECT_EQ (description.manufacturerName, "Brenmoor Sound");
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.category, "Fx");

    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Korvalin");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST (HostDescription, NoLatencyAndNoTail)
{
    // loadPreparedInstance has already called prepareToPlay, so latency and tail are read as they
    // stand after preparation.
    auto instance = loadPreparedInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());
}

namespace
{
// One row per host parameter: the name as getName (1024) returns it, and the unit label.
struct ExpectedParameter
{
    const char* name;
    const char* label;
};

// Table order is the host's order; the frequencies carry their unit in the text.
const ExpectedParameter expectedParameters[] = {
    { "Input Level", "dB" },         { "High-Pass Frequency", "" }, { "Filters Enabled", "Filters" },
    { "Low-Pass Frequency", "" },    { "Tame Enabled", "Tame" },    { "Mud Amount", "%" },
    { "Mud Tilt", "%" },             { "Rumble Amount", "%" },      { "Rumble Tilt", "%" },
    { "Chug Enabled", "Chug" },      { "Chug Tilt", "%" },          { "Chug Sensitivity", "%" },
    { "Chug Range", "%" },           { "Honk Amount", "%" },        { "Honk Tilt", "%" },
    { "Bite Amount", "%" },          { "Bite Tilt", "%" },          { "Harsh Amount", "%" },
    { "Harsh Tilt", "%" },           { "Fizz Amount", "%" },        { "Fizz Tilt", "%" },
    { "Plugin Bypass", "Bypass" },   { "I/O Enabled", "Balance" },  { "Air", "%" },
    { "Mix", "%" },                  { "Output Level", "dB" },
};
} // namespace

TEST (HostParameters, TwentySixInTableOrderWithLabels)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // The loop below indexes expectedParameters with i, so this ASSERT also keeps that index
    // within the table's 26 rows.
    ASSERT_EQ (parameters.size(), 26) << "the host must see exactly the 26 parameters, no program-change extra";

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        EXPECT_EQ (parameters[i]->getName (1024), expectedParameters[i].name);
        EXPECT_EQ (parameters[i]->getLabel(), expectedParameters[i].label);
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }
}

TEST (HostParameters, BypassIsThePluginBypassParameter)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (1024), "Plugin Bypass");
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST (HostParameters, FrequencyTextsAndOffWord)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    auto* highPass = findParameter (*instance, "High-Pass Frequency");
    auto* lowPass = findParameter (*instance, "Low-Pass Frequency");
    ASSERT_NE (highPass, nullptr);
    ASSERT_NE (lowPass, nullptr);

    EXPECT_EQ (highPass->getCurrentValueAsText(), "60 Hz");
    EXPECT_EQ (lowPass->getCurrentValueAsText(), "12000 Hz");
    // For each filter the "Off" text sits at the end of the normalised range that lets the most
    // through: 0 for the high-pass, 1 for the low-pass.
    EXPECT_EQ (highPass->getText (0.0f, 1024), "Off");
    EXPECT_EQ (highPass->getText (1.0f, 1024), "500 Hz");
    EXPECT_EQ (lowPass->getText (1.0f, 1024), "Off");
    EXPECT_EQ (lowPass->getText (0.0f, 1024), "4000 Hz");

    // Text parsing must ignore case and surrounding spaces, so " OFF " maps back to the low-pass's
    // normalised 1.
    EXPECT_FLOAT_EQ (lowPass->getValueForText (" OFF "), 1.0f);
    EXPECT_FLOAT_EQ (highPass->getValueForText ("off"), 0.0f);
    // The default's own text must parse back to exactly the default normalised value.
    EXPECT_FLOAT_EQ (lowPass->getValueForText ("12000 Hz"), lowPass->getDefaultValue());
}

TEST (HostBuses, MonoAndStereoMatchedLayoutsOnly)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    // One input bus and one output bus, matching the plug-in's single stereo pair.
    auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only matched mono or matched stereo is accepted; mixed widths and 5.1 are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted);
    }

    // Switching to mono really takes effect through the VST3 bus arrangement.
    EXPECT_TRUE (instance->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    // The output count drops from 2 to 1 once the mono layout is set.
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);
}

TEST (HostProcessing, ProcessesOneStereoBlock)
{
    // loadInstance does not prepare, so prepareToPlay is called explicitly before processing.
    auto instance = loadInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    // A 0.25 amplitude sine stepping 0.05 rad per sample, about 382 Hz at 48 kHz, on both
    // channels.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, 0.25f * std::sin (0.05f * static_cast<float> (i)));

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // Only finiteness is checked here, not levels or spectrum.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));

    // Resources are released before the instance goes out of scope.
    instance->releaseResources();
}

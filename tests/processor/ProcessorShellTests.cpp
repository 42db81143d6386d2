/*
 * Checks what a host sees of AudioPluginAudioProcessor before any audio is processed: name, tail
 * length, MIDI and precision flags, a single fixed program, one stereo bus each way and the rule
 * for other layouts. It also covers the bypass parameter, the starting values of the meter and
 * scope atomics, editor creation and the plugin factory. Each test builds its own processor.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

using korvalin::AudioPluginAudioProcessor;
using Set = juce::AudioChannelSet;

TEST (ProcessorShell, IdentityAndPrograms)
{
    AudioPluginAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Korvalin");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    // The processor has a single program: setting another program or renaming it changes neither
    // the current index nor the empty name.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (ProcessorShell, BusesAreStereoInputAndOutputByDefault)
{
    AudioPluginAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    // The bus count is fixed at one input and one output.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

// Only identical mono or stereo layouts pass; discrete sets of one or two channels are refused, so
// a matching channel count is not enough.
TEST (ProcessorShell, BusRuleAcceptsOnlyMatchingMonoOrStereo)
{
    AudioPluginAudioProcessor processor;

    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/stereo", Set::mono(), Set::stereo(), false },
        { "stereo/mono", Set::stereo(), Set::mono(), false },
        { "disabled/stereo", Set::disabled(), Set::stereo(), false },
        { "stereo/disabled", Set::stereo(), Set::disabled(), false },
        { "discrete 1", Set::discreteChannels (1), Set::discreteChannels (1), false },
        { "discrete 2", Set::discreteChannels (2), Set::discreteChannels (2), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A layout with exactly one bus on each side, matching the processor's bus count.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorShell, BypassParameterIsPluginBypass)
{
    AudioPluginAudioProcessor processor;
    // The host-facing bypass must be the same object as the EQ_BYPASS parameter and the cached
    // pointer.
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, processor.parameterState.getParameter ("EQ_BYPASS"));
    EXPECT_EQ (bypass, processor.parameters.bypass);
}

TEST (ProcessorShell, FreshInstanceMetersAndScope)
{
    AudioPluginAudioProcessor processor;
    // Meters start at -60 dB, Chug gain at 0, and the delta-listen and scope-ready flags start
    // cleared.
    EXPECT_EQ (processor.inputLevelDb.load(), -60.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -60.0f);
    EXPECT_EQ (processor.chugGain.load(), 0.0f);
    EXPECT_FALSE (processor.deltaListen.load());
    EXPECT_FALSE (processor.scopeBlockReady.load());
    // The rate a fresh instance keeps until the host gives a usable one (44100) is shown by
    // BlockProcessing.ARateThatIsNotAboveZeroKeepsTheLastUsableRate.
}

TEST (ProcessorShell, CreatesANewEditorEachTime)
{
    AudioPluginAudioProcessor processor;
    // createEditor hands over ownership; both editors live at the same time and must be distinct
    // objects.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    second.reset();
    first.reset();
}

TEST (ProcessorShell, PluginFactoryFunctionMakesAProcessor)
{
    // The global factory function must return this processor type, owned by the caller.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<AudioPluginAudioProcessor*> (processor.get()), nullptr);
}

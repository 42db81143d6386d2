/*
 * Tests the processor's block path through the test harness. A table of single-module cases checks
 * the gain each module gives a sine. ReferenceChain rebuilds the whole chain from JUCE IIR filters
 * and a ChugBand, and the harness output must match it sample for sample, including while
 * coefficients and switches change. Further tests cover bypass, mix, delta listening, empty and
 * oversized blocks, the meters and scope, non-finite input and unusable sample rates.
 * ReferenceChain keeps filter histories between calls, so it must get consecutive blocks in order,
 * as the harness does.
 */
#include "processor/FilterDesign.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace korvalin
{
namespace
{
using test::ProcessorHarness;

//==============================================================================
struct ResponseCase
{
    // Used as the test-name suffix by the generator lambda at the end of the table, so it may hold
    // only characters valid in a gtest name.
    const char* name;
    // Runs after setAllModulesOff, so it only has to switch on and set what the case measures.
    std::function<void (ProcessorHarness&)> configure;
    float frequency;
    // Compared against the result of test::sineGainDb at frequency, within toleranceDb.
    double expectedDb;
    double toleranceDb;
};

// gtest finds this overload by argument lookup and prints only the name, so failure messages name
// the case instead of dumping the struct's bytes.
void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class ChainResponse : public testing::TestWithParam<ResponseCase>
{
};

TEST_P (ChainResponse, ChangesASineByTheExpectedGain)
{
    const auto& c = GetParam();
    ProcessorHarness harness;
    // Starting from every module off keeps each case down to the modules its configure turns on.
    harness.setAllModulesOff();
    c.configure (harness);
    EXPECT_NEAR (test::sineGainDb (harness, c.frequency), c.expectedDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ChainResponse,
    testing::Values (
        ResponseCase { "RumbleFullCuts12dBAt120Hz",
                       [] (ProcessorHarness& h) { h.set ("EQ_TAME_ENABLE", 1.0f); h.set ("EQ_RUMBLE_GAIN", 100.0f); },
                       120.0f, -12.0, 0.5 },
        ResponseCase { "RumbleWithDefaultFiltersAndChug",
                       [] (ProcessorHarness& h)
                       {
                           // Filters and Chug on at their defaults must leave the 12 dB Rumble cut
                           // at 120 Hz as it is when Tame runs alone.
                           h.set ("EQ_FILTERS_ENABLE", 1.0f);
                           h.set ("EQ_CHUG_ENABLE", 1.0f);
                           h.set ("EQ_TAME_ENABLE", 1.0f);
                           h.set ("EQ_RUMBLE_GAIN", 100.0f);
                       },
                       120.0f, -12.0, 0.5 },
        ResponseCase { "MudHalfAtLowAnchor",
                       [] (ProcessorHarness& h)
                       {
                           // Gain 50 is half the amount that gives -12 dB in the Rumble case, so
                           // -6 dB is expected at the 200 Hz end the tilt selects.
                           h.set ("EQ_TAME_ENABLE", 1.0f);
                           h.set ("EQ_MUD_GAIN", 50.0f);
                           h.set ("EQ_MUD_TILT", -100.0f);
                       },
                       200.0f, -6.0, 0.05 },
        ResponseCase { "FizzNarrowCutAtTopAnchor",
                       [] (ProcessorHarness& h)
                       {
                           // Full gain with tilt 100 expects the whole -12 dB at 7500 Hz.
                           h.set ("EQ_TAME_ENABLE", 1.0f);
                           h.set ("EQ_FIZZ_GAIN", 100.0f);
                           h.set ("EQ_FIZZ_TILT", 100.0f);
                       },
                       7500.0f, -12.0, 0.05 },
        ResponseCase { "TameOffLeavesTheCutOut",
                       [] (ProcessorHarness& h) { h.set ("EQ_RUMBLE_GAIN", 100.0f); }, 120.0f, 0.0, 0.01 },
        ResponseCase { "HighPassIs3dBDownAtItsFrequency",
                       [] (ProcessorHarness& h)
                       {
                           h.set ("EQ_FILTERS_ENABLE", 1.0f);
                           h.set ("EQ_HPF_FREQ", 100.0f);
                           // 20000 Hz is the low-pass's Off position, as the fused test's sweep
                           // uses it, so only the high-pass shapes the response.
                           h.set ("EQ_LPF_FREQ", 20000.0f);
                       },
                       100.0f, -3.0, 0.1 },
        ResponseCase { "LowPassIs3dBDownAtItsFrequency",
                       [] (ProcessorHarness& h)
                       {
                           h.set ("EQ_FILTERS_ENABLE", 1.0f);
                           // 20 Hz is the high-pass's Off position, leaving the low-pass alone.
                           h.set ("EQ_HPF_FREQ", 20.0f);
                           h.set ("EQ_LPF_FREQ", 4000.0f);
                       },
                       4000.0f, -3.0, 0.1 },
        ResponseCase { "AirFullLifts10kHzBy12dB", [] (ProcessorHarness& h) { h.set ("EQ_AIR_GAIN", 100.0f); }, 10000.0f,
                       12.0, 0.5 },
        ResponseCase { "AirFullCut", [] (ProcessorHarness& h) { h.set ("EQ_AIR_GAIN", -100.0f); }, 10000.0f, -12.0, 0.05 },
        ResponseCase { "InputLevel", [] (ProcessorHarness& h) { h.set ("EQ_INPUT_LEVEL", 6.0f); }, 1000.0f, 6.0, 0.01 },
        ResponseCase { "OutputLevel", [] (ProcessorHarness& h) { h.set ("EQ_OUTPUT_LEVEL", -9.5f); }, 1000.0f, -9.5, 0.01 },
        ResponseCase { "ChugCutsALoudBandToItsRange",
                       [] (ProcessorHarness& h)
                       {
                           // By the conversion used in the fused history test, sensitivity 100
                           // gives a -48 dB threshold and range 50 gives -(50 × 36 / 100) = -18
                           // dB, the expected cut.
                           h.set ("EQ_CHUG_ENABLE", 1.0f);
                           h.set ("EQ_CHUG_SENSITIVITY", 100.0f);
                           h.set ("EQ_CHUG_RANGE", 50.0f);
                       },
                       200.0f, -18.0, 0.1 },
        ResponseCase { "ChugTiltMovesItsCentre",
                       [] (ProcessorHarness& h)
                       {
                           // The same -18 dB cut is expected at 300 Hz instead of 200 Hz once the
                           // tilt is at 100.
                           h.set ("EQ_CHUG_ENABLE", 1.0f);
                           h.set ("EQ_CHUG_SENSITIVITY", 100.0f);
                           h.set ("EQ_CHUG_TILT", 100.0f);
                       },
                       300.0f, -18.0, 0.1 },
        ResponseCase { "ChugAtZeroSensitivityLeavesNormalLevelsAlone",
                       [] (ProcessorHarness& h) { h.set ("EQ_CHUG_ENABLE", 1.0f); }, 200.0f, 0.0, 0.01 }),
    [] (const testing::TestParamInfo<ResponseCase>& caseInfo) { return std::string (caseInfo.param.name); });

//==============================================================================
// Sets every module to work on the signal.
void setEverythingOn (ProcessorHarness& h)
{
    // The fused test copies these values by hand into FilterSettings and the gains: +3 dB in, -2
    // dB out, threshold -(90 × 48 / 100) = -43.2 dB and range -(60 × 36 / 100) = -21.6 dB.
    // Changing one here means changing it there too.
    h.set ("EQ_HPF_FREQ", 90.0f);
    h.set ("EQ_LPF_FREQ", 9000.0f);
    h.set ("EQ_RUMBLE_GAIN", 70.0f);
    h.set ("EQ_RUMBLE_TILT", -30.0f);
    h.set ("EQ_MUD_GAIN", 60.0f);
    h.set ("EQ_HONK_GAIN", 50.0f);
    h.set ("EQ_HONK_TILT", 40.0f);
    h.set ("EQ_BITE_GAIN", 40.0f);
    h.set ("EQ_HARSH_GAIN", 80.0f);
    h.set ("EQ_FIZZ_GAIN", 90.0f);
    h.set ("EQ_CHUG_SENSITIVITY", 90.0f);
    h.set ("EQ_CHUG_RANGE", 60.0f);
    h.set ("EQ_CHUG_TILT", -20.0f);
    h.set ("EQ_AIR_GAIN", 35.0f);
    h.set ("EQ_INPUT_LEVEL", 3.0f);
    h.set ("EQ_OUTPUT_LEVEL", -2.0f);
}

// Used only to explain a failed identical check. Expects b to have at least a's channels and
// samples.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

// Exact float equality, so the processed samples must come from the same operations in the same
// order, not merely a close response.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

    return true;
}

/** Which modules a block runs. */
struct ChainModules
{
    // All true by default, so a call to process without this argument runs every module.
    bool filters = true, tame = true, chug = true;
};

// The whole chain step by step with JUCE's own filter objects, one filter after another.
struct ReferenceChain
{
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    // Each ProcessorDuplicator is prepared for stereo with room for blocks of up to 8192 samples.
    explicit ReferenceChain (double rate)
    {
        for (auto& f : filters)
            f.prepare ({ rate, 8192, 2 });

        chug.prepare ({ rate, 8192, 2 });
        // Q 0.8 is the detector setting that CuttingBand in the ChugBand tests calls the
        // processor's detector.
        chug.setDetectorQ (0.8f);
        sampleRate = rate;
    }

    void process (juce::AudioBuffer<float>& buffer, const FilterSettings& s, float inputGain, float outputGain,
                  float chugCentre, float threshold, float range, ChainModules on = {})
    {
        // A filter that does not run keeps its history for the next block that runs it.
        const auto runs = [&s, &on] (size_t k)
        {
            // Indices follow the order of sets below: 0 high-pass, 1 low-pass, 2 to 7 the Tame
            // bands, 8 Air. A filter also stays out at its Off frequency.
            if (k == 0)
                return on.filters && ! isHighPassOff (s.highPassHz);
            if (k == 1)
                return on.filters && ! isLowPassOff (s.lowPassHz);
            // Air (index 8) runs whatever the switches are. Rumble through Fizz follow the Tame
            // switch.
            return k == 8 || on.tame;
        };

        // The filters are designed again on every call, so the reference follows parameter changes
        // block by block.
        const auto design = designFilters (s, sampleRate);
        const CoefficientSet* sets[] { &design.highPass, &design.lowPass, &design.rumble, &design.mud, &design.honk,
                                       &design.bite, &design.harsh, &design.fizz, &design.air };

        // Copies the new coefficients into each filter's shared coefficient object. The
        // per-channel filter states are left alone, so a new design does not clear the filters'
        // histories.
        for (size_t k = 0; k < filters.size(); ++k)
            *filters[k].state = *sets[k];

        // Input gain comes before every filter, and the buffer is processed in place.
        buffer.applyGain (inputGain);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);

        // High-pass, low-pass, Rumble and Mud run before Chug. Honk, Bite, Harsh, Fizz and Air run
        // after it.
        for (size_t k = 0; k < 4; ++k)
            if (runs (k))
                filters[k].process (context);

        // Called on every block, including blocks where Chug is off, so a disabled band sees that
        // it is disabled.
        chug.setEnabled (on.chug);

        if (on.chug)
        {
            // These constants match setCutting in the ChugBand tests, apart from the centre, range
            // and threshold passed in.
            chug.setParameters (chugCentre, range, 2.0f, threshold, 12.0f, 80.0f, 0.0f, 4.0f);
            chug.process (block);
        }

        for (size_t k = 4; k < 9; ++k)
            if (runs (k))
                filters[k].process (context);

        // Output gain is applied last, after Air.
        buffer.applyGain (outputGain);
    }

    // Indexed in the same order as sets in process.
    std::array<Filter, 9> filters;
    ChugBand chug;
    double sampleRate;
};

// The harness runs the chain as a single pass, and it must give exactly what the filters give when
// run one after another.
TEST (BlockProcessing, FusedChainMatchesTheFiltersRunOneAfterAnother)
{
    constexpr double rate = 48000.0;
    ProcessorHarness harness (rate, 256);
    setEverythingOn (harness);
    ReferenceChain reference (rate);

    FilterSettings settings;
    settings.highPassHz = 90.0f;
    settings.lowPassHz = 9000.0f;
    settings.rumbleAmount = 70.0f;
    settings.rumbleTilt = -30.0f;
    settings.mudAmount = 60.0f;
    settings.honkAmount = 50.0f;
    settings.honkTilt = 40.0f;
    settings.biteAmount = 40.0f;
    settings.harshAmount = 80.0f;
    settings.fizzAmount = 90.0f;
    settings.air = 35.0f;
    // Tilt -20 matches EQ_CHUG_TILT in setEverythingOn.
    const auto chugCentre = tiltToFrequency (-20.0f, 100.0f, 200.0f, 300.0f);

    auto signal = test::makeNoise (256 * 40, 2, 0.7f, 3);
    auto expected = signal;

    // The reference is fed 256-sample blocks, the same size the harness uses, so its filter
    // histories carry across the same block boundaries.
    for (int start = 0; start < signal.getNumSamples(); start += 256)
    {
        // This AudioBuffer constructor refers to expected's memory at the offset without copying
        // it, so the reference writes its result straight into expected.
        juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, start, 256);
        reference.process (view, settings, juce::Decibels::decibelsToGain (3.0f), juce::Decibels::decibelsToGain (-2.0f),
                           chugCentre, -43.2f, -21.6f);
    }

    harness.process (signal, 256);

    EXPECT_TRUE (identical (signal, expected)) << "largest difference " << maxAbsDifference (signal, expected);
    EXPECT_LT (harness->chugGain.load(), -1.0f); // the band really was cutting
}

TEST (BlockProcessing, FusedChainKeepsHistoriesAcrossSwitchesAndNewCoefficients)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 128;
    ProcessorHarness harness (rate, blockSize);
    setEverythingOn (harness);
    ReferenceChain reference (rate);
    auto& p = harness->parameters;

    auto signal = test::makeNoise (blockSize * 36, 2, 0.6f, 5);
    auto expected = signal;

    for (int b = 0; b < 36; ++b)
    {
        // New coefficients in every block; each module off for a few blocks, and the
        // high-pass and low-pass at their "Off" positions for a few.
        const auto t = static_cast<float> (b);
        // Blocks 20 to 22 put the high-pass at its Off position. Otherwise the frequency rises by
        // 7 Hz per block, for example 130 Hz at block 10.
        harness.set ("EQ_HPF_FREQ", b >= 20 && b < 23 ? 20.0f : 60.0f + 7.0f * t);
        // Blocks 24 and 25 put the low-pass at Off. Otherwise the frequency falls by 150 Hz per
        // block, for example 10500 Hz at block 10.
        harness.set ("EQ_LPF_FREQ", b >= 24 && b < 26 ? 20000.0f : 12000.0f - 150.0f * t);
        harness.set ("EQ_RUMBLE_GAIN", 20.0f + 2.0f * t);
        harness.set ("EQ_MUD_TILT", -60.0f + 3.0f * t);
        harness.set ("EQ_HONK_GAIN", 80.0f - 2.0f * t);
        harness.set ("EQ_FIZZ_TILT", 50.0f - 4.0f * t);
        harness.set ("EQ_AIR_GAIN", -40.0f + 2.5f * t);
        // Tame is off for blocks 6 to 9, Filters for 12 to 15 and Chug for 28 to 30. No two of
        // these ranges overlap, so each switch is checked on its own against histories the
        // reference kept while that part was skipped.
        harness.set ("EQ_TAME_ENABLE", b >= 6 && b < 10 ? 0.0f : 1.0f);
        harness.set ("EQ_FILTERS_ENABLE", b >= 12 && b < 16 ? 0.0f : 1.0f);
        harness.set ("EQ_CHUG_ENABLE", b >= 28 && b < 31 ? 0.0f : 1.0f);

        // The reference designs from the values the parameters really hold.
        FilterSettings s;
        s.highPassHz = p.hpfFreq->get();
        s.lowPassHz = p.lpfFreq->get();
        s.rumbleAmount = p.rumbleGain->get();
        s.rumbleTilt = p.rumbleTilt->get();
        s.mudAmount = p.mudGain->get();
        s.mudTilt = p.mudTilt->get();
        s.honkAmount = p.honkGain->get();
        s.honkTilt = p.honkTilt->get();
        s.biteAmount = p.biteGain->get();
        s.biteTilt = p.biteTilt->get();
        s.harshAmount = p.harshGain->get();
        s.harshTilt = p.harshTilt->get();
        s.fizzAmount = p.fizzGain->get();
        s.fizzTilt = p.fizzTilt->get();
        s.air = p.airGain->get();

        juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        // Sensitivity and range percentages become decibels here. For example, sensitivity 90
        // gives -43.2 dB and range 60 gives -21.6 dB.
        reference.process (view, s, juce::Decibels::decibelsToGain (p.inputLevel->get()),
                           juce::Decibels::decibelsToGain (p.outputLevel->get()),
                           tiltToFrequency (p.chugTilt->get(), 100.0f, 200.0f, 300.0f),
                           -(p.chugSensitivity->get() * 48.0f / 100.0f), -(p.chugRange->get() * 36.0f / 100.0f),
                           { p.filtersEnable->get(), p.tameEnable->get(), p.chugEnable->get() });

        // The harness processes the matching slice of signal in place, one block at a time, after
        // the reference has handled the same block.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        harness.process (block, blockSize);
    }

    EXPECT_TRUE (identical (signal, expected)) << "largest difference " << maxAbsDifference (signal, expected);
}

//==============================================================================
TEST (BlockProcessing, BypassPassesTheBlockUntouchedAndFreezesTheChain)
{
    ProcessorHarness harness;
    setEverythingOn (harness);
    harness.set ("EQ_BYPASS", 1.0f);
    // Delta listening is switched on as well, and bypass must still return the block unchanged.
    harness->deltaListen.store (true);

    auto signal = test::makeNoise (3000, 2, 0.5f, 11);
    const auto original = signal;
    harness.process (signal, 3000);

    EXPECT_TRUE (identical (signal, original));
    const auto peakDb = juce::Decibels::gainToDecibels (original.getMagnitude (0, 3000));
    // Under bypass both meters report the peak of the untouched input.
    EXPECT_FLOAT_EQ (harness->inputLevelDb.load(), peakDb);
    EXPECT_FLOAT_EQ (harness->outputLevelDb.load(), peakDb);
    EXPECT_EQ (harness->chugGain.load(), 0.0f);

    // Scope destination buffers. popScopeBlocks writes into them only when a scope block is ready.
    std::vector<float> pre (4096), post (4096);
    EXPECT_FALSE (harness->popScopeBlocks (pre.data(), post.data())); // 3000 samples but nothing pushed
}

TEST (BlockProcessing, AllModulesOffGivesTheInputTimesTheInputGain)
{
    ProcessorHarness harness;
    harness.setAllModulesOff();
    harness.set ("EQ_INPUT_LEVEL", -4.0f);

    auto signal = test::makeNoise (2048, 2, 0.5f, 5);
    auto expected = signal;
    // The 1e-6 tolerance below leaves room for rounding in the gain multiply.
    expected.applyGain (juce::Decibels::decibelsToGain (-4.0f));
    harness.process (signal);

    EXPECT_LT (maxAbsDifference (signal, expected), 1.0e-6f);
}

TEST (BlockProcessing, MixZeroGivesTheArrivingBlockTimesTheOutputGain)
{
    ProcessorHarness harness;
    setEverythingOn (harness);
    harness.set ("EQ_MIX", 0.0f);

    auto signal = test::makeNoise (2048, 2, 0.5f, 9);
    auto expected = signal;
    // At mix 0 the output is the block as it arrived, before the +3 dB input gain, with the -2 dB
    // output gain applied. It must match exactly.
    expected.applyGain (juce::Decibels::decibelsToGain (-2.0f));
    harness.process (signal, 2048);

    EXPECT_TRUE (identical (signal, expected));
    // The input meter still shows the gained input.
    auto gained = test::makeNoise (2048, 2, 0.5f, 9);
    gained.applyGain (juce::Decibels::decibelsToGain (3.0f));
    EXPECT_FLOAT_EQ (harness->inputLevelDb.load(), juce::Decibels::gainToDecibels (gained.getMagnitude (0, 2048)));
}

TEST (BlockProcessing, MixBlendsDryBeforeInputGainWithTheProcessedSignal)
{
    ProcessorHarness wetOnly, blended;
    setEverythingOn (wetOnly);
    setEverythingOn (blended);
    // Output level is 0 dB in both, so the wet-only result can be mixed by hand without undoing a
    // gain.
    wetOnly.set ("EQ_OUTPUT_LEVEL", 0.0f);
    blended.set ("EQ_OUTPUT_LEVEL", 0.0f);
    blended.set ("EQ_MIX", 25.0f);

    const auto input = test::makeNoise (4096, 2, 0.5f, 13);
    auto wet = input;
    auto mixed = input;
    wetOnly.process (wet);
    blended.process (mixed);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (mixed.getSample (channel, i), 0.75f * input.getSample (channel, i) + 0.25f * wet.getSample (channel, i),
                         1.0e-6f);
}

TEST (BlockProcessing, DeltaListenGivesWhatTheChainRemoved)
{
    ProcessorHarness normal, delta;
    setEverythingOn (normal);
    setEverythingOn (delta);
    // Air, mix and output level do not apply to the delta signal.
    normal.set ("EQ_AIR_GAIN", 0.0f);
    normal.set ("EQ_OUTPUT_LEVEL", 0.0f);
    // Mix 30 on the delta instance shows that the mix is ignored too.
    delta.set ("EQ_MIX", 30.0f);
    delta->deltaListen.store (true);

    const auto input = test::makeNoise (8192, 2, 0.5f, 17);
    auto processed = input;
    auto removed = input;
    normal.process (processed);
    delta.process (removed);

    auto gained = input;
    gained.applyGain (juce::Decibels::decibelsToGain (3.0f));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (removed.getSample (channel, i), gained.getSample (channel, i) - processed.getSample (channel, i), 2.0e-6f);
}

TEST (BlockProcessing, DeltaListenWithNothingActiveIsSilence)
{
    ProcessorHarness harness;
    harness.setAllModulesOff();
    // Full Air and +18 dB output would be audible if either reached the delta signal.
    harness.set ("EQ_AIR_GAIN", 100.0f);
    harness.set ("EQ_OUTPUT_LEVEL", 18.0f);
    harness->deltaListen.store (true);

    auto signal = test::makeNoise (2048, 2, 0.5f, 19);
    harness.process (signal);

    EXPECT_EQ (signal.getMagnitude (0, 2048), 0.0f);
    // The output meter reads the -60 dB floor rather than minus infinity.
    EXPECT_EQ (harness->outputLevelDb.load(), -60.0f);
}

//==============================================================================
TEST (BlockProcessing, EmptyBlockResetsTheMetersAndTouchesNothing)
{
    ProcessorHarness touched, untouched;
    setEverythingOn (touched);
    setEverythingOn (untouched);

    auto first = test::makeNoise (1000, 2, 0.5f, 23);
    auto firstCopy = first;
    touched.process (first);
    untouched.process (firstCopy);
    // Makes sure the meters start above the floor, so their reset by the empty block can be seen.
    ASSERT_GT (touched->outputLevelDb.load(), -60.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // Called on the processor itself with a zero-length buffer.
    touched->processBlock (empty, midi);
    EXPECT_EQ (touched->inputLevelDb.load(), -60.0f);
    EXPECT_EQ (touched->outputLevelDb.load(), -60.0f);
    EXPECT_EQ (touched->chugGain.load(), 0.0f);

    auto second = test::makeNoise (1000, 2, 0.5f, 29);
    auto secondCopy = second;
    touched.process (second);
    untouched.process (secondCopy);
    // After the empty block the touched instance must match one that never saw it, so the empty
    // block changed no filter or Chug state.
    EXPECT_TRUE (identical (second, secondCopy));
}

TEST (BlockProcessing, MetersShowPeaksWithASixtyDecibelFloor)
{
    ProcessorHarness harness;
    harness.setAllModulesOff();
    harness.set ("EQ_OUTPUT_LEVEL", -6.0f);

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    // One sample at -0.5 gives a peak of 20·log10(0.5) ≈ -6.0206 dB. With -6 dB output gain the
    // output meter should read ≈ -12.0206 dB.
    block.setSample (1, 17, -0.5f);
    harness.process (block);
    EXPECT_NEAR (harness->inputLevelDb.load(), -6.0206f, 1.0e-3);
    EXPECT_NEAR (harness->outputLevelDb.load(), -12.0206f, 1.0e-3);

    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    harness.process (silence);
    // Silence is reported at the -60 dB floor.
    EXPECT_EQ (harness->inputLevelDb.load(), -60.0f);
    EXPECT_EQ (harness->outputLevelDb.load(), -60.0f);
}

TEST (BlockProcessing, ScopeSeesTheChannelMeanBeforeAndAfterTheChain)
{
    for (const int channels : { 1, 2 })
    {
        ProcessorHarness harness (44100.0, 512, channels);
        harness.setAllModulesOff();
        harness.set ("EQ_INPUT_LEVEL", 6.0f);
        harness.set ("EQ_OUTPUT_LEVEL", -12.0f);

        // 2049 samples go through in 300-sample blocks, and the first 2048 scope values are
        // compared.
        auto signal = test::makeNoise (2049, channels, 0.5f, 31);
        const auto input = signal;
        harness.process (signal, 300);

        std::vector<float> pre (4096), post (4096);
        ASSERT_TRUE (harness->popScopeBlocks (pre.data(), post.data())) << channels;

        const auto gain = juce::Decibels::decibelsToGain (6.0f);

        for (size_t i = 0; i < 2048; ++i)
        {
            const auto index = static_cast<int> (i);
            // The exact comparisons below build the expected mean the way the processor must: gain
            // each channel, add them, divide by the channel count.
            auto inputSum = input.getSample (0, index) * gain;
            auto outputSum = signal.getSample (0, index);

            if (channels == 2)
            {
                inputSum += input.getSample (1, index) * gain;
                outputSum += signal.getSample (1, index);
            }

            ASSERT_EQ (pre[i], inputSum / static_cast<float> (channels)) << i;
            ASSERT_EQ (post[i], outputSum / static_cast<float> (channels)) << i;
        }
    }
}

TEST (BlockProcessing, OversizedBlockIsProcessedInFullButOnlyItsPreparedPartReachesTheScope)
{
    ProcessorHarness harness (44100.0, 512);
    harness.setAllModulesOff();
    harness.set ("EQ_OUTPUT_LEVEL", -6.0f);

    std::vector<float> pre (4096), post (4096);
    auto block = test::makeNoise (1500, 2, 0.5f, 37);
    const auto original = block;

    for (int k = 0; k < 4; ++k)
    {
        // Processing works in place, so the block is restored before each run.
        block = original;
        harness.process (block, 1500);
    }

    EXPECT_FALSE (harness->popScopeBlocks (pre.data(), post.data())); // 4 x 512 = 2048 pushed
    // The last sample, 1499, got the -6 dB gain, so the whole oversized block was processed.
    EXPECT_NEAR (block.getSample (1, 1499), original.getSample (1, 1499) * juce::Decibels::decibelsToGain (-6.0f), 1.0e-6f);

    block = original;
    harness.process (block, 1500);
    ASSERT_TRUE (harness->popScopeBlocks (pre.data(), post.data()));
    // Sample 511 is the last of the 512 samples each block gives the scope. All modules are off
    // and the input gain is 0 dB, so the scope holds the plain channel mean.
    EXPECT_EQ (pre[511], 0.5f * (original.getSample (0, 511) + original.getSample (1, 511)));
    EXPECT_EQ (pre[512], pre[0]); // the next block's first sample, not sample 512 of the first
}

//==============================================================================
TEST (BlockProcessing, RecoversWithinOneBlockAfterNonFiniteInput)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        ProcessorHarness harness;
        setEverythingOn (harness);
        // Mix 80 sends the bad sample down the dry path as well as through the chain.
        harness.set ("EQ_MIX", 80.0f);

        auto poisoned = test::makeNoise (512, 2, 0.5f, 43);
        poisoned.setSample (0, 200, bad);
        harness.process (poisoned);

        auto next = test::makeNoise (512, 2, 0.5f, 47);
        harness.process (next);
        // The next block must come out finite for each of NaN, +infinity and -infinity.
        EXPECT_TRUE (test::allFinite (next)) << bad;

        // The chain works again: Rumble still cuts a 120 Hz sine.
        harness.set ("EQ_FILTERS_ENABLE", 0.0f);
        harness.set ("EQ_CHUG_ENABLE", 0.0f);
        harness.set ("EQ_MIX", 100.0f);
        harness.set ("EQ_INPUT_LEVEL", 0.0f);
        harness.set ("EQ_OUTPUT_LEVEL", 0.0f);
        harness.set ("EQ_AIR_GAIN", 0.0f);
        harness.set ("EQ_RUMBLE_TILT", 0.0f);
        for (const auto* id : { "EQ_MUD_GAIN", "EQ_HONK_GAIN", "EQ_BITE_GAIN", "EQ_HARSH_GAIN", "EQ_FIZZ_GAIN" })
            harness.set (id, 0.0f);
        harness.set ("EQ_RUMBLE_GAIN", 100.0f);
        EXPECT_NEAR (test::sineGainDb (harness, 120.0f), -12.0, 0.1) << bad;
    }
}

//==============================================================================
TEST (BlockProcessing, ABlockWithAnInfiniteSampleLeavesTheLastFiniteMeterValues)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "processing");
        ProcessorHarness harness;
        setEverythingOn (harness);
        harness.set ("EQ_BYPASS", bypassed ? 1.0f : 0.0f);

        auto ordinary = test::makeNoise (512, 2, 0.5f, 51);
        harness.process (ordinary);
        const auto inputBefore = harness->inputLevelDb.load();
        const auto outputBefore = harness->outputLevelDb.load();
        // The first reading must be well above the floor, so a value kept from before can be told
        // apart from a reset.
        ASSERT_GT (inputBefore, -20.0f);

        auto poisoned = test::makeNoise (512, 2, 0.5f, 53);
        poisoned.setSample (1, 100, std::numeric_limits<float>::infinity());
        harness.process (poisoned);
        // A block holding an infinite sample leaves the input meter at its previous value.
        EXPECT_EQ (harness->inputLevelDb.load(), inputBefore);
        EXPECT_TRUE (std::isfinite (harness->outputLevelDb.load()));
        EXPECT_TRUE (std::isfinite (harness->chugGain.load()));

        if (bypassed)
        {
            // In bypass the output meter keeps its previous value too. While processing, the test
            // only asks that it stays finite.
            EXPECT_EQ (harness->outputLevelDb.load(), outputBefore);
        }

        auto next = test::makeNoise (512, 2, 0.5f, 57);
        // Outside bypass the +3 dB input level from setEverythingOn raises the input meter.
        const auto peakDb = measurePeakDb (next) + (bypassed ? 0.0f : 3.0f); // the input level is +3 dB
        harness.process (next);
        EXPECT_NEAR (harness->inputLevelDb.load(), peakDb, 0.001f);
        EXPECT_TRUE (std::isfinite (harness->outputLevelDb.load()));
        EXPECT_TRUE (std::isfinite (harness->chugGain.load()));
    }
}

//==============================================================================
TEST (BlockProcessing, ARateThatIsNotFiniteAndAboveZeroKeepsTheLastUsableRate)
{
    const auto input = test::makeNoise (512 * 8, 2, 0.6f, 59);

    struct Rendered
    {
        juce::AudioBuffer<float> audio;
        float chugGain;
        double runningRate;
    };

    // A fresh instance prepared at a first rate, then prepared again at a second.
    const auto render = [&input] (double firstRate, double secondRate)
    {
        ProcessorHarness harness (firstRate, 512);
        setEverythingOn (harness);
        // prepareToPlay is called a second time on the same instance, so the second rate is the
        // one in use when audio runs.
        harness->prepareToPlay (secondRate, 512);
        Rendered out { input, 0.0f, 0.0 };
        harness.process (out.audio);
        out.chugGain = harness->chugGain.load();
        out.runningRate = harness->getRunningSampleRate();
        return out;
    };

    const auto at44100 = render (44100.0, 44100.0);
    const auto at96000 = render (96000.0, 96000.0);
    ASSERT_TRUE (test::allFinite (at44100.audio));
    // The two valid rates give different audio, so an exact match below shows which rate was in
    // use.
    ASSERT_FALSE (identical (at44100.audio, at96000.audio));

    for (const auto bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (bad);
        const auto fresh = render (bad, bad); // no usable rate yet: 44100
        EXPECT_TRUE (test::allFinite (fresh.audio));
        EXPECT_TRUE (identical (fresh.audio, at44100.audio)) << maxAbsDifference (fresh.audio, at44100.audio);
        EXPECT_EQ (fresh.chugGain, at44100.chugGain);
        EXPECT_EQ (fresh.runningRate, 44100.0);

        // A usable 96000 followed by an unusable rate must keep 96000 and give the same audio,
        // Chug gain and running rate.
        const auto kept = render (96000.0, bad);
        EXPECT_TRUE (test::allFinite (kept.audio));
        EXPECT_TRUE (identical (kept.audio, at96000.audio)) << maxAbsDifference (kept.audio, at96000.audio);
        EXPECT_EQ (kept.chugGain, at96000.chugGain);
        EXPECT_EQ (kept.runningRate, 96000.0);
    }
}
} // namespace
} // namespace korvalin

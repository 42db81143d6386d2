// Cost of processBlock per stereo sample at 48 kHz, with every module on (the Chug band
// cutting) and with every module off, for block sizes 16, 64, 256 and 1024, next to the
// arithmetic floor of the chain measured in the same run.

#include "ArithmeticFloor.h"
#include "processor/FilterDesign.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace korvalin::bench
{
namespace
{
// Every benchmark and the summary's core share assume this rate.
constexpr double sampleRate = 48000.0;
// The floor runs at this one block size only; the summary compares each chain row to it.
constexpr int floorBlockSize = 1024;

// Settings for the "every module on" case; the Chug band cuts the loud input hard.
const std::pair<const char*, float> everythingOn[] {
    { "EQ_HPF_FREQ", 80.0f },        { "EQ_LPF_FREQ", 11000.0f },     { "EQ_RUMBLE_GAIN", 60.0f },
    { "EQ_RUMBLE_TILT", -20.0f },    { "EQ_MUD_GAIN", 50.0f },        { "EQ_MUD_TILT", 30.0f },
    { "EQ_HONK_GAIN", 40.0f },       { "EQ_BITE_GAIN", 30.0f },       { "EQ_HARSH_GAIN", 70.0f },
    { "EQ_FIZZ_GAIN", 80.0f },       { "EQ_FIZZ_TILT", 50.0f },       { "EQ_CHUG_SENSITIVITY", 100.0f },
    { "EQ_CHUG_RANGE", 50.0f },      { "EQ_AIR_GAIN", 40.0f },        { "EQ_INPUT_LEVEL", 2.0f },
    { "EQ_OUTPUT_LEVEL", -1.0f },
};

// Turning off the three module switches leaves the rest at their defaults.
const std::pair<const char*, float> everythingOff[] {
    { "EQ_FILTERS_ENABLE", 0.0f },
    { "EQ_TAME_ENABLE", 0.0f },
    { "EQ_CHUG_ENABLE", 0.0f },
};

void setParameter (AudioPluginAudioProcessor& processor, const char* id, float plainValue)
{
    // A missing or non-ranged ID yields null here.
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameterState.getParameter (id));

    // An unknown ID ends the run at once rather than timing a chain set up in some other way.
    if (parameter == nullptr)
    {
        std::fprintf (stderr, "unknown parameter %s\n", id);
        std::exit (1);
    }

    // Values are given in plain units and mapped to the normalised 0..1 range the host call takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The fixed seed gives every run the same input; both channels draw from one generator, so their
// noise differs.
juce::AudioBuffer<float> makeGuitarLikeInput (int numSamples)
{
    // Loud noise plus a low fundamental: enough level around 200 Hz to keep the Chug band cutting.
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, numSamples);

    // Noise spans ±0.3 and the 110 Hz sine ±0.5, so a sample can reach about 0.8.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i,
                              0.3f * (2.0f * random.nextFloat() - 1.0f)
                                  + 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / sampleRate)));

    return buffer;
}

template <size_t N>
void processChain (benchmark::State& state, const std::pair<const char*, float> (&settings)[N], bool expectCutting)
{
    // The block size comes from each Arg: 16, 64, 256 or 1024.
    const auto blockSize = static_cast<int> (state.range (0));
    auto processor = std::make_unique<AudioPluginAudioProcessor>();

    for (const auto& [id, value] : settings)
        setParameter (*processor, id, value);

    // Parameters are set before prepareToPlay, so the chain is prepared with the chosen settings.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // One second of input, played block by block in place; the rare refill is part of the cost.
    const auto source = makeGuitarLikeInput (48000);
    // Processing is in place, so work is a copy and source stays untouched for refills.
    auto work = source;
    juce::MidiBuffer midi;
    // Scratch space for popScopeBlocks, used only outside the timed part.
    std::vector<float> pre (4096), post (4096);
    int position = 0;

    const auto processNextBlock = [&]
    {
        // A block that would not fit is not split: at 1024, 46 blocks use 47104 samples and the
        // last 896 are skipped.
        if (position + blockSize > work.getNumSamples())
        {
            // Restoring the input means the chain never gets its own output back as input.
            work.makeCopyOf (source, true);
            position = 0;
        }

        // This buffer refers to work's channels from position on, with no copy, so processBlock
        // writes straight into work.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, position, blockSize);
        processor->processBlock (block, midi);
        position += blockSize;
    };

    // Let the Chug band settle into cutting before timing.
    for (int i = 0; i < 20000 / blockSize + 1; ++i)
        processNextBlock();

    // The warm-up above covers at least 20000 samples: at 16 that is 1251 blocks, at 1024 it is 20
    // blocks (20480 samples).
    for (auto _ : state)
    {
        processNextBlock();
        // Keeps the compiler from treating the written audio as unused and dropping the work.
        benchmark::ClobberMemory();

        // The editor takes each pair on its own thread; that copy is not the audio thread's cost.
        if (processor->scopeBlockReady.load())
        {
            // Draining the scope keeps scopeBlockReady from staying set, without counting the copy
            // in the time.
            state.PauseTiming();
            processor->popScopeBlocks (pre.data(), post.data());
            state.ResumeTiming();
        }
    }

    // Checked after timing: a gain above -1 dB counts as not cutting and marks the run as failed.
    if (expectCutting && processor->chugGain.load() > -1.0f)
        state.SkipWithError ("the Chug band was not cutting");

    state.counters["block"] = blockSize;
    // Items are stereo samples, so items per second read as samples per second.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_ProcessBlockAllOn (benchmark::State& state) { processChain (state, everythingOn, true); }
void BM_ProcessBlockAllOff (benchmark::State& state) { processChain (state, everythingOff, false); }

// Uses the same filter settings as everythingOn, so floor and chain filter alike.
void BM_ArithmeticFloor (benchmark::State& state)
{
    FilterSettings settings;
    settings.highPassHz = 80.0f;
    settings.lowPassHz = 11000.0f;
    settings.rumbleAmount = 60.0f;
    settings.rumbleTilt = -20.0f;
    settings.mudAmount = 50.0f;
    settings.mudTilt = 30.0f;
    settings.honkAmount = 40.0f;
    settings.biteAmount = 30.0f;
    settings.harshAmount = 70.0f;
    settings.fizzAmount = 80.0f;
    settings.fizzTilt = 50.0f;
    settings.air = 40.0f;

    // Chug centre 200 Hz, threshold -48 dB and range -18 dB are fixed here rather than read from
    // parameters.
    ArithmeticFloor floor (designFilters (settings, sampleRate), sampleRate, 200.0f, -48.0f, -18.0f);
    const auto source = makeGuitarLikeInput (48000);
    auto work = source;
    int position = 0;

    for (auto _ : state)
    {
        if (position + floorBlockSize > work.getNumSamples())
        {
            work.makeCopyOf (source, true);
            position = 0;
        }

        floor.process (work.getWritePointer (0, position), work.getWritePointer (1, position), floorBlockSize);
        position += floorBlockSize;
        // As in processChain, the written samples must count as used.
        benchmark::ClobberMemory();
    }

    state.counters["block"] = floorBlockSize;
    state.SetItemsProcessed (state.iterations() * floorBlockSize);
}

// Seven repetitions of at least 0.1 s each; the summary keeps the fastest.
constexpr int repetitions = 7;
constexpr double secondsPerRepetition = 0.1;

BENCHMARK (BM_ArithmeticFloor)->Unit (benchmark::kMicrosecond)->Repetitions (repetitions)->MinTime (secondsPerRepetition);
BENCHMARK (BM_ProcessBlockAllOn)
    ->Arg (16)->Arg (64)->Arg (256)->Arg (1024)
    ->Unit (benchmark::kMicrosecond)->Repetitions (repetitions)->MinTime (secondsPerRepetition);
BENCHMARK (BM_ProcessBlockAllOff)
    ->Arg (16)->Arg (64)->Arg (256)->Arg (1024)
    ->Unit (benchmark::kMicrosecond)->Repetitions (repetitions)->MinTime (secondsPerRepetition);

/** Keeps Google Benchmark's own table and collects ns per stereo sample for the summary. */
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Called by the library for each group of runs; the console table is printed first, unchanged.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            // Skips failed runs, runs with no iterations (which would divide by zero) and
            // aggregate rows such as mean or median.
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;

            // The fastest repetition: on a shared machine the others mostly measure the neighbours.
            const auto samples = static_cast<double> (run.iterations) * run.counters.at ("block").value;
            // CPU seconds over all iterations per stereo sample: 0.1 s over 1000 blocks of 1024 is
            // about 97.7 ns.
            const auto ns = run.cpu_accumulated_time * 1.0e9 / samples;
            const auto& runName = run.run_name;
            // Gives keys such as "BM_ProcessBlockAllOn/64", the form printSummary looks up.
            const auto name = runName.function_name + (runName.args.empty() ? "" : "/" + runName.args);
            const auto it = nsPerSample.find (name);
            // Keeps the lowest value over the repetitions.
            nsPerSample[name] = it == nsPerSample.end() ? ns : std::min (it->second, ns);
        }
    }

    void printSummary() const
    {
        // Without the floor there is no ratio, so nothing is printed.
        const auto floorIt = nsPerSample.find ("BM_ArithmeticFloor");

        if (floorIt == nsPerSample.end())
            return;

        const auto floorNs = floorIt->second;
        std::printf ("\nprocessBlock at 48 kHz stereo: CPU time per stereo sample, fastest of %d repetitions,\n"
                     "and the share of one core that one instance needs\n", repetitions);
        std::printf ("arithmetic floor (plain loop of the chain's per-sample work): %.1f ns\n", floorNs);
        std::printf ("(a ratio below 1: the chain filters both channels in one vector pass, the plain loop does not)\n\n");
        std::printf ("%6s  %24s  %12s  %24s\n", "block", "all modules on", "ratio/floor", "all modules off");

        // Same block sizes as the Args registered for the chain benchmarks.
        for (const int blockSize : { 16, 64, 256, 1024 })
        {
            const auto on = find ("BM_ProcessBlockAllOn/" + std::to_string (blockSize));
            const auto off = find ("BM_ProcessBlockAllOff/" + std::to_string (blockSize));

            // find reports a missing run as 0.
            if (on == 0.0 && off == 0.0)
                continue; // left out by --benchmark_filter
            // A ratio above 1 means the chain costs more per sample than the plain loop.
            std::printf ("%6d  %10.1f ns (%6.3f %%)  %12.2f  %10.1f ns (%6.3f %%)\n", blockSize, on, share (on), on / floorNs,
                         off, share (off));
        }
    }

private:
    double find (const std::string& name) const
    {
        const auto it = nsPerSample.find (name);
        return it == nsPerSample.end() ? 0.0 : it->second;
    }

    // Percent of one core needed in real time: 100 ns × 48000 per second is 0.0048 s, i.e. 0.48 %.
    static double share (double ns) { return ns * sampleRate * 1.0e-9 * 100.0; }

    std::map<std::string, double> nsPerSample;
};
} // namespace
} // namespace korvalin::bench

// HOME points at a fresh folder named with the current time in milliseconds, so no earlier run's
// presets are read.
int main (int argc, char** argv)
{
    // The processor's preset manager reads the user presets file: keep it away from the real home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("korvalin-bench-home-" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // With XDG_CONFIG_HOME unset, the config location is left to come from HOME.
    unsetenv ("XDG_CONFIG_HOME");

    // Takes the library's own flags out of argv; anything left over is reported below and ends the
    // run.
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        // The JUCE runtime lives only around the runs, so it is gone before Shutdown and before
        // the folder is removed.
        juce::ScopedJuceInitialiser_GUI juce;
        korvalin::bench::SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        // Printed after every benchmark has reported.
        reporter.printSummary();
    }

    benchmark::Shutdown();
    // Removes the temporary home with any files the runs wrote there.
    home.deleteRecursively();
    return 0;
}

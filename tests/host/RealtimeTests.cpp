#include "HostFixture.h"
#include "ThreadProbe.h"
#include "support/AllocationCounter.h"

#include <thread>

using namespace korvalin::host;

// Heap allocations and locks on the audio thread, counted by the host program
// for everything that runs on that thread: JUCE's hosting code, the plug-in's
// VST3 wrapper and the plug-in's own processing.
namespace
{
constexpr int blockSize = 256;
constexpr int numBlocks = 400;

struct Counts
{
    size_t allocations = 0;
    size_t locks = 0;
};

Counts countOnThisThread (juce::AudioPluginInstance& instance, bool automate)
{
    auto buffer = makeNoise (2, blockSize, 0.5f);
    juce::MidiBuffer midi;
    auto* mix = findParameter (instance, "Mix");
    auto* air = findParameter (instance, "Air");

    auto processOneBlock = [&] (int block)
    {
        // A host's automation: values set on the audio thread reach the plug-in with the next block.
        if (automate)
        {
            mix->setValue (0.25f + 0.5f * static_cast<float> (block % 2));
            air->setValue (0.1f * static_cast<float> (block % 10));
        }

        instance.processBlock (buffer, midi);
    };

    for (int block = 0; block < 50; ++block)
        processOneBlock (block);

    Counts counts;
    korvalin::test::ScopedAllocationCount allocations;
    ScopedLockCount locks;

    for (int block = 0; block < numBlocks; ++block)
        processOneBlock (block);

    counts.allocations = allocations.count();
    counts.locks = locks.count();
    return counts;
}

/** Steady state on an audio thread of its own: warm up first, then count while
    the same settings keep running. */
Counts countWhileProcessing (juce::AudioPluginInstance& instance, bool automate)
{
    Counts counts;
    std::thread audio ([&] { counts = countOnThisThread (instance, automate); });
    audio.join();
    return counts;
}
} // namespace

// What JUCE 7.0.5 itself does on the audio thread for every block, measured on a
// bypassed instance (where the plug-in's own code only measures a peak): the
// hosting code, the wrapper's callback lock and the parameter notifications take
// CriticalSections. Those belong to the framework; processing the whole chain
// must not add a single lock to them. Nothing on the audio thread allocates: the
// wrapper's copy of the input bus's channel mapping in every block is mended
// (patches/juce).
namespace
{
struct Case
{
    const char* what;
    Settings settings;
};

std::vector<Case> chainCases()
{
    auto everythingOn = factorySettings()[1].second;
    everythingOn.emplace_back ("Mix", 60.0f);

    return {
        { "default settings", {} },
        { "every module on with a dry mix", everythingOn },
        { "every parameter at its top", extremeSettings (true) },
    };
}

Counts countFor (const Settings& settings, bool automate)
{
    auto instance = loadPreparedInstance (48000.0, blockSize);

    if (instance == nullptr)
        return {};

    applySettings (*instance, settings);
    return countWhileProcessing (*instance, automate);
}
} // namespace

TEST (HostRealtime, NoAllocationOnTheAudioThread)
{
    if (! korvalin::test::ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    auto cases = chainCases();
    cases.push_back ({ "bypassed", { { "Plugin Bypass", 1.0f } } });

    for (auto automate : { false, true })
    {
        SCOPED_TRACE (automate ? "with automation every block" : "steady settings");

        for (const auto& c : cases)
            EXPECT_EQ (countFor (c.settings, automate).allocations, 0u) << c.what << ", over " << numBlocks << " blocks";
    }
}

TEST (HostRealtime, NoLocksOnTheAudioThreadBeyondTheFrameworks)
{
    if (! ScopedLockCount::isAvailable())
        GTEST_SKIP() << "locks cannot be counted in this build";

    for (auto automate : { false, true })
    {
        SCOPED_TRACE (automate ? "with automation every block" : "steady settings");
        const auto framework = countFor ({ { "Plugin Bypass", 1.0f } }, automate).locks;

        for (const auto& c : chainCases())
            EXPECT_EQ (countFor (c.settings, automate).locks, framework) << c.what << ", over " << numBlocks << " blocks";
    }
}

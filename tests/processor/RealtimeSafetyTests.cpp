#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvalin
{
namespace
{
TEST (RealtimeSafety, ProcessBlockAllocatesNothingInSteadyState)
{
    if (! test::ScopedAllocationCount::isAvailable() && ! test::realtimeSanitizerActive)
        GTEST_SKIP() << "sanitizer runtimes replace malloc; allocations are counted in the plain Release build";

    test::ProcessorHarness harness (48000.0, 512);
    harness.set ("EQ_RUMBLE_GAIN", 80.0f);
    harness.set ("EQ_FIZZ_GAIN", 80.0f);
    harness.set ("EQ_AIR_GAIN", 50.0f);
    harness.set ("EQ_CHUG_SENSITIVITY", 100.0f);
    auto block = test::makeNoise (512, 2, 0.8f, 53);

    // The counter really counts.
    if (test::ScopedAllocationCount::isAvailable())
    {
        // Called through a volatile pointer so that the compiler cannot leave the allocation out.
        void* (*volatile allocate) (std::size_t) = std::malloc;
        test::ScopedAllocationCount probe;
        auto* allocated = allocate (64);
        ASSERT_EQ (probe.count(), 1u);
        std::free (allocated);
    }

    // Every path of the chain: all modules, mix, delta-listen, bypass, Chug on and off,
    // scope hand-overs, and blocks of many sizes up to the prepared one. Built with
    // RealtimeSanitizer, the same run also stops on any lock or blocking call.
    std::size_t allocations = 0;
    juce::MidiBuffer midi;
    std::vector<float> pre (4096), post (4096);

    for (int round = 0; round < 300; ++round)
    {
        const auto phase = round % 6;
        harness.set ("EQ_BYPASS", phase == 5 ? 1.0f : 0.0f);
        harness.set ("EQ_MIX", phase == 1 ? 40.0f : 100.0f);
        harness.set ("EQ_CHUG_ENABLE", phase == 3 ? 0.0f : 1.0f);
        harness.set ("EQ_RUMBLE_TILT", static_cast<float> (round % 200 - 100));
        harness->deltaListen.store (phase == 2);

        const auto length = 1 + (round * 97) % block.getNumSamples();
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), 0, length);

        {
            test::ScopedAllocationCount count;
            test::runAsRealtime ([&] { harness->processBlock (view, midi); });
            allocations += count.count();
        }

        harness->popScopeBlocks (pre.data(), post.data());
    }

    EXPECT_EQ (allocations, 0u);
}
} // namespace
} // namespace korvalin

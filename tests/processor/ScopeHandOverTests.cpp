/*
 * Tests the processor's scope hand-over, where pushScopeSample fills a pre and a post block
 * together and popScopeBlocks copies out a finished pair. A full fill is handed over only when the
 * next sample arrives. A fill that completes while an earlier pair still waits is dropped.
 * prepareToPlay resets both the ready flag and the fill in progress. Each pushed sample k carries
 * k in pre and -k in post, so a popped pair shows which sample it started at.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace korvalin
{
namespace
{
constexpr int fifoSize = AudioPluginAudioProcessor::scopeFifoSize;
constexpr int blockSize = AudioPluginAudioProcessor::scopeBlockSize;

struct Pair
{
    // The -1 fill is a sentinel that no pop writes. Popped pre values are either a ramp from zero
    // or zero padding, so the sentinel shows whether a failed pop touched the destination.
    std::vector<float> pre = std::vector<float> (blockSize, -1.0f);
    std::vector<float> post = std::vector<float> (blockSize, -1.0f);

    bool pop (AudioPluginAudioProcessor& processor) { return processor.popScopeBlocks (pre.data(), post.data()); }
};

// Sample number k carries the value k in pre and -k in post.
void pushRange (AudioPluginAudioProcessor& processor, int from, int to)
{
    for (int k = from; k < to; ++k)
        processor.pushScopeSample (static_cast<float> (k), static_cast<float> (-k));
}

// Checks that the first fifoSize entries hold the ramp from firstSample and that every entry from
// fifoSize up to blockSize is zero. With firstSample = fifoSize, pre[0] must be fifoSize and
// post[0] must be -fifoSize.
void expectPairHolds (const Pair& pair, int firstSample)
{
    for (int i = 0; i < fifoSize; ++i)
    {
        ASSERT_EQ (pair.pre[static_cast<size_t> (i)], static_cast<float> (firstSample + i)) << i;
        ASSERT_EQ (pair.post[static_cast<size_t> (i)], static_cast<float> (-(firstSample + i))) << i;
    }

    for (int i = fifoSize; i < blockSize; ++i)
    {
        ASSERT_EQ (pair.pre[static_cast<size_t> (i)], 0.0f) << i;
        ASSERT_EQ (pair.post[static_cast<size_t> (i)], 0.0f) << i;
    }
}

TEST (ScopeHandOver, The2049thSampleHandsTheFirst2048Over)
{
    test::ProcessorHarness harness;
    Pair pair;

    pushRange (*harness, 0, fifoSize);
    EXPECT_FALSE (pair.pop (*harness));
    EXPECT_EQ (pair.pre[0], -1.0f); // a failed pop leaves the destinations alone

    pushRange (*harness, fifoSize, fifoSize + 1);
    ASSERT_TRUE (pair.pop (*harness));
    expectPairHolds (pair, 0);
    EXPECT_FALSE (pair.pop (*harness));

    // The 2049th sample opened the next fill.
    pushRange (*harness, fifoSize + 1, 2 * fifoSize + 1);
    ASSERT_TRUE (pair.pop (*harness));
    expectPairHolds (pair, fifoSize);
}

TEST (ScopeHandOver, ALateConsumerLosesTheFillThatFoundTheFlagSet)
{
    test::ProcessorHarness harness;
    Pair pair;

    pushRange (*harness, 0, 2 * fifoSize + 1); // second fill is dropped: the first pair still waits
    ASSERT_TRUE (pair.pop (*harness));
    expectPairHolds (pair, 0);
    EXPECT_FALSE (pair.pop (*harness));

    // Sample 2 * fifoSize, whose hand-over was refused, started the next fill. That pair runs from
    // 2 * fifoSize and is ready once sample 3 * fifoSize arrives.
    pushRange (*harness, 2 * fifoSize + 1, 3 * fifoSize + 1);
    ASSERT_TRUE (pair.pop (*harness));
    expectPairHolds (pair, 2 * fifoSize);
}

TEST (ScopeHandOver, PrepareToPlayClearsTheFlagAndTheFillInProgress)
{
    test::ProcessorHarness harness;
    Pair pair;

    pushRange (*harness, 0, fifoSize + 100);
    harness->prepareToPlay (44100.0, 512);
    EXPECT_FALSE (harness->scopeBlockReady.load());
    EXPECT_FALSE (pair.pop (*harness));

    // The 100 samples pushed after the first hand-over were discarded, so a fresh fill needs
    // fifoSize samples plus one more before it is handed over.
    pushRange (*harness, 10000, 10000 + fifoSize);
    EXPECT_FALSE (pair.pop (*harness));
    pushRange (*harness, 10000 + fifoSize, 10000 + fifoSize + 1);
    ASSERT_TRUE (pair.pop (*harness));
    expectPairHolds (pair, 10000);
}

TEST (ScopeHandOverThreads, ConsumerOnlyEverSeesWholeConsistentPairs)
{
    test::ProcessorHarness harness;
    constexpr int totalSamples = fifoSize * 300;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&]
    {
        pushRange (*harness, 0, totalSamples);
        producerDone.store (true);
    });

    Pair pair;
    int pairsTaken = 0;
    int lastFirstSample = -1;
    bool consistent = true;

    // Keeps polling after the producer ends while a pair still waits, so the last handed-over pair
    // is drained before the checks run.
    while (! producerDone.load() || harness->scopeBlockReady.load())
    {
        if (! pair.pop (*harness))
        {
            std::this_thread::yield();
            continue;
        }

        ++pairsTaken;
        const auto first = static_cast<int> (pair.pre[0]);
        // Even with dropped fills, every pair starts on a fill boundary. Its first sample must
        // therefore be a multiple of fifoSize and larger than the previous pair's first sample.
        consistent = consistent && first % fifoSize == 0 && first > lastFirstSample;
        lastFirstSample = first;

        for (int i = 0; i < blockSize && consistent; ++i)
        {
            const auto expected = i < fifoSize ? static_cast<float> (first + i) : 0.0f;
            consistent = pair.pre[static_cast<size_t> (i)] == expected && pair.post[static_cast<size_t> (i)] == -expected;
        }
    }

    producer.join();
    EXPECT_TRUE (consistent);
    EXPECT_GT (pairsTaken, 0);
}
} // namespace
} // namespace korvalin

/*
 * Stress tests on whole instances loaded through VST3 hosting. The first creates, runs and
 * destroys fifty instances in turn, cycling through the factory settings, and compares heap use
 * after the tenth round with the end. The second runs eight instances on threads of their own and
 * checks each output against a fresh instance that processed the same input alone.
 */
#include "HostFixture.h"
#include "ThreadProbe.h"

#include <thread>

using namespace korvalin::host;

TEST (HostInstances, FiftyCreatedAndDestroyedInARow)
{
    size_t heapAfterWarmUp = 0;

    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        {
            // Held in its own scope so the instance is destroyed before the heap is measured
            // below.
            auto instance = loadPreparedInstance (48000.0, 256);
            ASSERT_NE (instance, nullptr);
            applySettings (*instance, factorySettings()[static_cast<size_t> (i % 5)].second);

            auto buffer = makeNoise (2, 512, 0.5f, i);
            processInBlocks (*instance, buffer, 256);
            EXPECT_EQ (findBadSample (buffer), "");
            instance->releaseResources();
        }

        // Measured after ten rounds, so allocations made only by the first rounds sit in the
        // baseline rather than counting as growth.
        if (i == 9)
            heapAfterWarmUp = heapBytesInUse();
    }

    // When heapBytesInUse reports 0 the growth check is skipped.
    if (heapBytesInUse() != 0)
    {
        const auto growth = static_cast<double> (heapBytesInUse()) - static_cast<double> (heapAfterWarmUp);
        EXPECT_LT (growth, 1.0e5) << "40 more instances left " << growth << " bytes behind";
    }
}

TEST (HostThreads, EightInstancesProcessingAtOnce)
{
    constexpr int numInstances = 8;
    constexpr int blockSize = 256;
    constexpr int numSamples = 96000;

    const auto settings = factorySettings();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<juce::AudioBuffer<float>> inputs, outputs;

    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (loadPreparedInstance (48000.0, blockSize));
        ASSERT_NE (instances.back(), nullptr);
        applySettings (*instances.back(), settings[static_cast<size_t> (i) % settings.size()].second);
        inputs.push_back (makeNoise (2, numSamples, 0.5f, 40 + i));
        // The output starts as a copy of the input and is processed in place, leaving the input
        // for the reference run.
        outputs.push_back (inputs.back());
    }

    std::vector<std::thread> threads;

    for (int i = 0; i < numInstances; ++i)
        threads.emplace_back ([&, i] { processInBlocks (*instances[(size_t) i], outputs[(size_t) i], blockSize); });

    for (auto& thread : threads)
        thread.join();

    // Each result must be what the same instance gives on its own: nothing is shared between instances.
    for (int i = 0; i < numInstances; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        EXPECT_EQ (findBadSample (outputs[(size_t) i]), "");

        // The reference uses the same settings index as the threaded instance, e.g. instance 6
        // with 5 settings gets settings 1.
        const auto expected = processedByFreshInstance (settings[static_cast<size_t> (i) % settings.size()].second,
                                                        inputs[(size_t) i], 48000.0, blockSize);
        EXPECT_EQ (firstDifference (outputs[(size_t) i], expected), "");
    }
}

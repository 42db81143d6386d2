#include "PresetTestSupport.h"
#include "support/ProcessorHarness.h"

#include <atomic>
#include <thread>

namespace korvalin::test
{
namespace
{
// A host may restore a project's state on a thread of its own while audio runs
// (JUCE's hosting does, holding only its message thread): the restore and the
// audio thread meet in the parameters and the preset manager.
TEST (HostStateThreads, RestoresWhileTheAudioThreadProcesses)
{
    ProcessorHarness harness (48000.0, 64);
    juce::MemoryBlock states[2];

    harness.set ("EQ_HPF_FREQ", 120.0f);
    harness.set ("EQ_CHUG_SENSITIVITY", 80.0f);
    harness->getStateInformation (states[0]);
    harness->selectSlot ("B");
    harness.set ("EQ_HPF_FREQ", 40.0f);
    harness.set ("EQ_FIZZ_GAIN", -9.0f);
    harness->getStateInformation (states[1]);
    ASSERT_NE (states[0], states[1]);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };

    std::thread audio ([&]
    {
        const auto input = makeSine (48000.0, 110.0f, 0.8f, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            buffer.makeCopyOf (input, true);
            harness->processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        ++badBlocks;

            ++blocks;
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        // Let a block through between restores, whatever the scheduling.
        const auto target = blocks.load() + 1;
        for (int wait = 0; blocks.load() < target && wait < 100000; ++wait)
            std::this_thread::yield();

        const auto& state = states[round % 2];
        harness->setStateInformation (state.getData(), (int) state.getSize());
    }

    stop = true;
    audio.join();

    EXPECT_EQ (badBlocks.load(), 0);

    // The last restore wins, whole: saving again gives the block it came from.
    juce::MemoryBlock saved;
    harness->getStateInformation (saved);
    EXPECT_EQ (saved, states[1]);
}
} // namespace
} // namespace korvalin::test

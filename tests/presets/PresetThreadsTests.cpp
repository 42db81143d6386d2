#include "PresetTestSupport.h"

#include <atomic>
#include <thread>

namespace korvalin::test
{
namespace
{
// The editor works on the message thread while the host saves the project on
// one of its own threads: both go through the preset manager and the parameters.
TEST (PresetManagerThreads, OperationsWhileAnotherThreadSavesState)
{
    AudioPluginAudioProcessor processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocksSaved { 0 }, badBlocks { 0 };

    std::thread host ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);

            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            const auto* presetState = xml != nullptr ? xml->getChildByName ("PRESET_STATE") : nullptr;
            const auto slot = presetState != nullptr ? presetState->getStringAttribute ("activeSlot") : juce::String();

            if (slot != "A" && slot != "B")
                ++badBlocks;

            ++blocksSaved;
        }
    });

    const char* const presets[] = { "modern-tight", "scooped-rhythm", "lead-cut", "fizz-tamer", "default" };

    for (int round = 0; round < 40 || blocksSaved.load() < 20; ++round)
    {
        processor.loadPreset (presets[round % 5]);
        processor.selectSlot (round % 2 == 0 ? "B" : "A");
        processor.copySlot ("A", "B");
        processor.getPresetSnapshot();

        if (round % 10 == 0)
            processor.saveAsNewUserPreset ("Round " + juce::String (round));

        if (round > 10000)
            break;
    }

    stop = true;
    host.join();

    EXPECT_GE (blocksSaved.load(), 20);
    EXPECT_EQ (badBlocks.load(), 0);

    // Whatever interleaving happened, the final state round-trips.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    AudioPluginAudioProcessor second;
    second.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (parameterMapsEqual (second.presetManager.captureParameters(), processor.presetManager.captureParameters()));
    EXPECT_EQ (second.getPresetSnapshot()["ab"]["activeSlot"], processor.getPresetSnapshot()["ab"]["activeSlot"]);
}
} // namespace
} // namespace korvalin::test

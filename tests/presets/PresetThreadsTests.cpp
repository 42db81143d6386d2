/*
 * Stress tests of the processor and its preset manager while another thread saves the host state
 * over and over. Each host loop calls getStateInformation, unwraps the XML and checks the
 * PRESET_STATE child, counting blocks that fail the check, while the test thread loads presets,
 * switches A/B slots and copies slots. SlotsWhileTheHostSaves puts two different settings into
 * slots A and B, runs the saving loop through startHost(), and needs stop() before it is
 * destroyed. Every loop runs a minimum number of rounds, keeps going until enough blocks were
 * saved, and has a hard cap so a stalled thread cannot hang the test.
 */
#include "PresetTestSupport.h"

#include "presets/PresetJson.h"

#include <atomic>
#include <functional>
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
            // A missing block, missing child or missing attribute gives an empty string, which
            // counts as a bad block.
            const auto slot = presetState != nullptr ? presetState->getStringAttribute ("activeSlot") : juce::String();

            if (slot != "A" && slot != "B")
                ++badBlocks;

            ++blocksSaved;
        }
    });

    const char* const presets[] = { "modern-tight", "scooped-rhythm", "lead-cut", "fizz-tamer", "default" };

    // At least 40 rounds and at least 20 saved blocks; the cap further down ends the loop so that
    // a host thread that never saves fails the EXPECT_GE below instead of hanging.
    for (int round = 0; round < 40 || blocksSaved.load() < 20; ++round)
    {
        // Cycles through the five preset ids, switching the active slot each round and copying A
        // into B.
        processor.loadPreset (presets[round % 5]);
        processor.selectSlot (round % 2 == 0 ? "B" : "A");
        processor.copySlot ("A", "B");
        processor.getPresetSnapshot();

        if (round % 10 == 0)
            processor.saveAsNewUserPreset ("Round " + juce::String (round));

        if (round > 10000)
            break;
    }

    // The host thread must be joined before the counters are read, so their values are final.
    stop = true;
    host.join();

    EXPECT_GE (blocksSaved.load(), 20);
    EXPECT_EQ (badBlocks.load(), 0);

    // Whatever interleaving happened, the final state round-trips.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    AudioPluginAudioProcessor second;
    // Restoring into a fresh processor must give the same parameters and the same active slot as
    // the source.
    second.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (parameterMapsEqual (second.presetManager.captureParameters(), processor.presetManager.captureParameters()));
    EXPECT_EQ (second.getPresetSnapshot()["ab"]["activeSlot"], processor.getPresetSnapshot()["ab"]["activeSlot"]);
}

//==============================================================================
// A/B switches and copies while the host saves the project on its own thread.
class SlotsWhileTheHostSaves
{
public:
    // Leaves slot A holding the 40/70 setting and slot B the 90/10 setting, with A active.
    SlotsWhileTheHostSaves()
    {
        // Slot A = first, slot B = second, slot A active.
        setLive ({ { "EQ_MIX", 90.0f }, { "EQ_RUMBLE_GAIN", 10.0f }, { "EQ_TAME_ENABLE", 0.0f },
                   { "EQ_INPUT_LEVEL", -0.4f }, { "EQ_HPF_FREQ", 150.0f } });
        // A snapshot follows each batch of live changes before the slots are copied or read.
        processor.getPresetSnapshot();
        // B takes the 90/10 setting; the live changes that follow land in the active slot A, so
        // the two slots differ.
        processor.copySlot ("A", "B");
        setLive ({ { "EQ_MIX", 40.0f }, { "EQ_RUMBLE_GAIN", 70.0f }, { "EQ_TAME_ENABLE", 1.0f },
                   { "EQ_INPUT_LEVEL", 0.1f }, { "EQ_HPF_FREQ", 60.0f } });
        processor.getPresetSnapshot();

        // Captured as the manager holds them; these become the expected contents for every check.
        first = processor.presetManager.getSlotContents ("A");
        second = processor.presetManager.getSlotContents ("B");
    }

    /** Saves the state in a loop on another thread until stop(); checks every saved block. */
    void startHost (std::function<bool (const ParameterMap& a, const ParameterMap& b)> slotsAreRight)
    {
        // The checker is copied into the lambda, but the lambda also captures this, so the object
        // must outlive the thread; stop() joins it.
        host = std::thread ([this, slotsAreRight]
        {
            while (! stopped.load())
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);

                const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                const auto* presetState = xml != nullptr ? xml->getChildByName ("PRESET_STATE") : nullptr;

                // A block counts as bad when PRESET_STATE is missing or either slot's parsed
                // contents fail the checker.
                if (presetState == nullptr
                    || ! slotsAreRight (varToParameterMap (juce::JSON::parse (presetState->getStringAttribute ("slotA"))),
                                        varToParameterMap (juce::JSON::parse (presetState->getStringAttribute ("slotB")))))
                    ++badBlocks;

                ++blocksSaved;
            }
        });
    }

    // Must run before destruction: destroying a joinable std::thread calls std::terminate.
    void stop()
    {
        stopped = true;
        host.join();
    }

    void setLive (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
        {
            // No null check, so every id passed in must be a real parameter id.
            auto* p = processor.parameterState.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    }

    AudioPluginAudioProcessor processor;
    ParameterMap first, second;
    std::atomic<int> blocksSaved { 0 }, badBlocks { 0 };

private:
    std::thread host;
    std::atomic<bool> stopped { false };
};

TEST (PresetManagerThreads, SwitchingSlotsWhileTheHostSavesKeepsBothSlots)
{
    SlotsWhileTheHostSaves t;
    // If the two settings were equal, switching slots could not reveal a swap or a lost slot.
    ASSERT_FALSE (parameterMapsEqual (t.first, t.second));
    t.startHost ([&t] (const ParameterMap& a, const ParameterMap& b)
                 { return parameterMapsEqual (a, t.first) && parameterMapsEqual (b, t.second); });

    // At least 2000 switches and 100 saved blocks, capped at 400000 switches.
    for (int i = 0; i < 2000 || t.blocksSaved.load() < 100; ++i)
    {
        // Switching slots must never change what either slot holds, neither in any saved block nor
        // at the end.
        t.processor.selectSlot (i % 2 == 0 ? "B" : "A");

        if (i > 400000)
            break;
    }

    t.stop();
    EXPECT_GE (t.blocksSaved.load(), 100);
    EXPECT_EQ (t.badBlocks.load(), 0) << "of " << t.blocksSaved.load() << " saved blocks";
    EXPECT_TRUE (parameterMapsEqual (t.processor.presetManager.getSlotContents ("A"), t.first));
    EXPECT_TRUE (parameterMapsEqual (t.processor.presetManager.getSlotContents ("B"), t.second));
}

TEST (PresetManagerThreads, CopyingIntoTheActiveSlotWhileTheHostSavesKeepsTheCopy)
{
    SlotsWhileTheHostSaves t;
    // B is made active so that each copy goes into the active slot.
    t.processor.selectSlot ("B");
    // Only slot A is checked in saved blocks, since B changes between the second setting and the
    // copy.
    t.startHost ([&t] (const ParameterMap& a, const ParameterMap&) { return parameterMapsEqual (a, t.first); });
    int wrongCopies = 0, copies = 0;

    for (; copies < 1500 || t.blocksSaved.load() < 100; ++copies)
    {
        // The copy must be visible in B as soon as copySlot returns.
        t.processor.copySlot ("A", "B");

        if (! parameterMapsEqual (t.processor.presetManager.getSlotContents ("B"), t.first))
            ++wrongCopies;

        // Back to the second setting in slot B for the next copy.
        t.processor.presetManager.applyParameters (t.second);
        t.processor.getPresetSnapshot();

        if (copies > 300000)
            break;
    }

    t.stop();
    EXPECT_GE (t.blocksSaved.load(), 100);
    EXPECT_EQ (wrongCopies, 0) << "of " << copies << " copies";
    EXPECT_EQ (t.badBlocks.load(), 0) << "of " << t.blocksSaved.load() << " saved blocks";
}
} // namespace
} // namespace korvalin::test

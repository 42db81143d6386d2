#include "StateThreads.h"

#include "HostObjects.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(_WIN32)
 #include <windows.h>
#endif

namespace korvalin::vst3host
{
using namespace Steinberg;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int32 blockSize = 64;
// A restore takes milliseconds; a round still out after this long is hung.
constexpr auto roundLimit = std::chrono::seconds (30);

using Bytes = std::vector<char>;

struct SavedState
{
    Bytes component, controller;
    Vst::ParamValue probeValue = 0;
};

/** A fresh stream holding the bytes, read from the start. */
struct StreamOf
{
    explicit StreamOf (const Bytes& bytes)
    {
        if (! bytes.empty())
            stream.write (const_cast<char*> (bytes.data()), static_cast<int32> (bytes.size()), nullptr);
        stream.rewind();
    }

    MemoryStream stream;
};

/** Where a thread is, for the hang report: a fixed text, swapped atomically. */
struct Whereabouts
{
    std::atomic<const char*> call { "nothing yet" };

    void enter (const char* name) { call.store (name); }
};

/** Stereo blocks of noise with the bus structures pointing at them. */
struct NoiseBlocks
{
    std::array<std::vector<float>, 2> in { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::array<std::vector<float>, 2> out { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::array<float*, 2> inPointers { in[0].data(), in[1].data() };
    std::array<float*, 2> outPointers { out[0].data(), out[1].data() };
    Vst::AudioBusBuffers inBus, outBus;
    Vst::ProcessData data;
    uint32_t seed = 1;

    NoiseBlocks()
    {
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }

    void fill()
    {
        for (auto& channel : in)
            for (auto& sample : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                sample = 0.5f * (float (seed >> 8) / float (1u << 24) * 2.0f - 1.0f);
            }
    }

    bool outputIsFinite() const
    {
        for (const auto& channel : out)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }
};

SavedState saveState (Vst::IComponent& component, Vst::IEditController& controller, Vst::ParamID probe)
{
    MemoryStream componentStream, controllerStream;
    component.getState (&componentStream);
    controller.getState (&controllerStream);

    // The controller's view of the value, as the host sees it after this state is restored.
    componentStream.rewind();
    controller.setComponentState (&componentStream);
    return { componentStream.bytes(), controllerStream.bytes(), controller.getParamNormalized (probe) };
}

/** Makes two different states: the current one, and one with the probe parameter moved. */
std::array<SavedState, 2> makeStates (Vst::IComponent& component, Vst::IEditController& controller,
                                      Vst::IAudioProcessor& processor, Vst::ParamID probe)
{
    const auto first = saveState (component, controller, probe);

    NoiseBlocks blocks;
    SinglePointQueue move (probe, 0, first.probeValue > 0.5 ? 0.2 : 0.8);
    BlockParameterChanges changes (&move);
    blocks.fill();
    blocks.data.inputParameterChanges = &changes;
    processor.process (blocks.data);

    return { first, saveState (component, controller, probe) };
}

[[noreturn]] void reportHang (int round, const Whereabouts& restorer, const Whereabouts& audio, const Whereabouts& main)
{
    std::printf ("FAILED: state restore round %d has not returned after %lld s\n"
                 "  restoring thread is in %s\n  audio thread is in %s\n  main thread is in %s\n",
                 round, static_cast<long long> (roundLimit.count()), restorer.call.load(), audio.call.load(),
                 main.call.load());
    std::fflush (stdout);

    if (const auto* hold = std::getenv ("KORVALIN_HANG_HOLD_SECONDS"))
    {
        std::printf ("  holding the hung process for %s s (process id %lu)\n", hold,
#if defined(_WIN32)
                     static_cast<unsigned long> (GetCurrentProcessId()));
#else
                     0ul);
#endif
        std::fflush (stdout);
        std::this_thread::sleep_for (std::chrono::seconds (std::atoi (hold)));
    }

    // The hung thread cannot be joined: leave without unwinding.
    std::_Exit (1);
}

/** Runs whatever the plug-in posted to this thread's windows (its JUCE message window on Windows). */
void dispatchMessages()
{
#if defined(_WIN32)
    MSG message;
    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
#endif
    std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace

std::string restoreStateWhileProcessing (Vst::IComponent& component, Vst::IEditController& controller,
                                         Vst::IAudioProcessor& processor, int rounds)
{
    Vst::ParameterInfo probeInfo {};
    if (controller.getParameterInfo (0, probeInfo) != kResultOk)
        return "no parameter to tell the states apart";

    component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    if (processor.setupProcessing (setup) != kResultOk || component.setActive (true) != kResultOk)
        return "processing could not be set up";
    processor.setProcessing (true);

    const auto states = makeStates (component, controller, processor, probeInfo.id);
    if (states[0].component == states[1].component)
        return "moving a parameter did not change the component state";

    std::atomic<bool> stopAudio { false }, audioBad { false };
    std::atomic<int> blocksProcessed { 0 }, roundsDone { 0 };
    // The round that wants this thread held, and the round it is held for (-1: none).
    std::atomic<int> holdWanted { -1 }, heldFor { -1 };
    Whereabouts restorerAt, audioAt, mainAt;

    std::thread audio ([&]
    {
        NoiseBlocks blocks;
        while (! stopAudio.load())
        {
            blocks.fill();
            audioAt.enter ("IAudioProcessor::process");
            processor.process (blocks.data);
            audioAt.enter ("between blocks");
            if (! blocks.outputIsFinite())
                audioBad.store (true);
            blocksProcessed.fetch_add (1);
        }
    });

    std::thread restorer ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            // Let a block through between restores, whatever the scheduling.
            const auto target = blocksProcessed.load() + 1;
            const auto deadline = Clock::now() + std::chrono::seconds (5);
            while (blocksProcessed.load() < target && Clock::now() < deadline)
                std::this_thread::yield();

            const bool hold = round % 2 == 1;
            if (hold)
            {
                restorerAt.enter ("waiting for the main thread to hold");
                holdWanted.store (round);
                while (heldFor.load() != round)
                    std::this_thread::yield();
            }

            // JUCE's VST3PluginInstance::setStateInformation makes these calls in this order.
            const auto& state = states[size_t (round % 2)];
            StreamOf componentStream (state.component);
            restorerAt.enter ("IComponent::setState");
            component.setState (&componentStream.stream);
            componentStream.stream.rewind();
            restorerAt.enter ("IEditController::setComponentState");
            controller.setComponentState (&componentStream.stream);
            StreamOf controllerStream (state.controller);
            restorerAt.enter ("IEditController::setState");
            controller.setState (&controllerStream.stream);
            restorerAt.enter ("between rounds");

            holdWanted.store (-1);
            roundsDone.fetch_add (1);
        }
    });

    // Outside the three threads, so that it fires wherever the hang is.
    std::atomic<bool> finished { false };
    std::thread watchdog ([&]
    {
        auto seen = -1;
        auto lastProgress = Clock::now();
        while (! finished.load())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            if (const auto done = roundsDone.load(); done != seen)
            {
                seen = done;
                lastProgress = Clock::now();
            }
            else if (Clock::now() - lastProgress >= roundLimit)
            {
                reportHang (seen, restorerAt, audioAt, mainAt);
            }
        }
    });

    // This thread is the plug-in's UI thread: it runs the plug-in's messages, and
    // is held still while a holding round restores.
    while (roundsDone.load() < rounds)
    {
        if (const auto wanted = holdWanted.load(); wanted >= 0)
        {
            mainAt.enter ("held for a restore");
            heldFor.store (wanted);
            while (holdWanted.load() == wanted)
                std::this_thread::yield();
        }
        else
        {
            mainAt.enter ("dispatching the plug-in's messages");
            dispatchMessages();
        }
    }

    restorer.join();
    stopAudio.store (true);
    audio.join();
    finished.store (true);
    watchdog.join();

    processor.setProcessing (false);
    component.setActive (false);

    if (audioBad.load())
        return "the audio thread produced a sample that is not finite";
    if (blocksProcessed.load() < rounds)
        return "the restores did not meet running audio (" + std::to_string (blocksProcessed.load()) + " blocks)";

    MemoryStream finalState;
    component.getState (&finalState);
    if (finalState.bytes() != states[size_t ((rounds - 1) % 2)].component)
        return "the component's state after the rounds is not the last one restored";
    if (controller.getParamNormalized (probeInfo.id) != states[size_t ((rounds - 1) % 2)].probeValue)
        return "the controller does not show the last restored value";

    return {};
}
} // namespace korvalin::vst3host

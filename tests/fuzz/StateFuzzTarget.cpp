// libFuzzer target: any bytes a host hands to setStateInformation.
// Nothing may crash or touch memory it does not own (AddressSanitizer and
// UndefinedBehaviorSanitizer watch), and whatever the instance holds afterwards
// must be in range, save, and restore again.

#include "ThrowAwayHome.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
korvalin::AudioPluginAudioProcessor& processorUnderTest()
{
    static ThrowAwayHome home;

    // Never destroyed: JUCE's own statics may be gone by the time static
    // destructors of this file would run.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new korvalin::AudioPluginAudioProcessor();
    juce::ignoreUnused (juceInitialiser);
    return *processor;
}

juce::MemoryBlock saveState (korvalin::AudioPluginAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = processorUnderTest();
    processor.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    // No block may leave a parameter outside its range (NaN included).
    for (const auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();
    }

    // Whatever was restored must save, and the saved block must restore again.
    const auto saved = saveState (processor);

    if (saved.getSize() <= 9)
        std::abort();

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}

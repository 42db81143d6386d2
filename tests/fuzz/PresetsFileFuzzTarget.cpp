// libFuzzer target: any bytes in the user presets file, which people edit by
// hand. The processor reads the file, every user preset it lists is loaded,
// and the state saved with that selection must restore again; nothing may
// crash or touch memory it does not own (AddressSanitizer and
// UndefinedBehaviorSanitizer watch).

#include "ThrowAwayHome.h"
#include "presets/UserPresetsFile.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::File presetsFile { korvalin::userPresetsFileIn (korvalin::userApplicationDataFolder()) };
    korvalin::AudioPluginAudioProcessor processor;
};

Fixture& fixture()
{
    static ThrowAwayHome home;

    // Never destroyed: JUCE's own statics may be gone by the time static
    // destructors of this file would run.
    static auto* instance = new Fixture();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& presetsFile = fixture().presetsFile;
    auto& processor = fixture().processor;

    if (! presetsFile.getParentDirectory().createDirectory() || ! presetsFile.replaceWithData (data, size))
        std::abort();

    processor.reloadUserPresets();
    const auto snapshot = processor.getPresetSnapshot();

    if (const auto* userPresets = snapshot["userPresets"].getArray())
        for (const auto& preset : *userPresets)
            processor.loadPreset (preset["id"].toString());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (saved.getSize() <= 9)
        std::abort();

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}

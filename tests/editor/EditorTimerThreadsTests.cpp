#include "EditorTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace korvalin
{
namespace
{
// The audio thread processes blocks while the message thread ticks the editor:
// meters, scope pairs and the delta switch cross between them through atomics only.
TEST (EditorTimerThreads, AudioThreadRunsWhileTheEditorTicks)
{
    AudioPluginAudioProcessor processor;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    auto editor = std::make_unique<AudioPluginAudioProcessorEditor> (processor);
    auto& d = EditorTestAccess::impl (*editor);

    std::atomic<bool> audioDone { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int sample = 0;

        for (int block = 0; block < 400; ++block)
        {
            for (int n = 0; n < blockSize; ++n, ++sample)
            {
                const float value = 0.4f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) sample / (float) rate);
                buffer.setSample (0, n, value);
                buffer.setSample (1, n, value);
            }

            processor.processBlock (buffer, midi);
        }

        audioDone = true;
    });

    // At least 16 ticks, so a pair left waiting by a fast audio thread is still taken.
    int ticks = 0;
    while (! audioDone.load() || ticks < 16)
    {
        editor->timerCallback();
        test::click (*d.deltaButton); // the audio thread reads the switch every block
        ++ticks;
        std::this_thread::yield();
    }

    audio.join();

    float loudest = 0.0f;
    for (auto level : d.spectrumScope->getPreLevels())
        loudest = juce::jmax (loudest, level);
    EXPECT_GT (loudest, 0.0f);
    EXPECT_GT (d.inputMeter->getDisplayValue(), -60.0f);
}
} // namespace
} // namespace korvalin

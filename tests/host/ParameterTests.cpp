/*
 * Checks the parameter list as the VST3 host sees it: unique non-empty names at full and short
 * lengths, normalised defaults matching parameterRanges, texts that parse back to their value, and
 * parameter changes from one thread while another processes audio. In the threaded test an atomic
 * count of changes ties the two threads together so they are made to alternate.
 */
#include "HostFixture.h"

#include <atomic>
#include <set>
#include <thread>

using namespace korvalin::host;

TEST (HostParameters, NamesAreUniqueAndNotEmpty)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    std::set<juce::String> names;

    for (auto* parameter : instance->getParameters())
    {
        // 1024 characters asks for the full name, which serves as the uniqueness key.
        const auto name = parameter->getName (1024);
        EXPECT_TRUE (name.isNotEmpty()) << "parameter " << parameter->getParameterIndex();
        EXPECT_TRUE (names.insert (name).second) << "two parameters are named " << name;

        // Short host displays ask for shortened names; they must stay non-empty.
        EXPECT_TRUE (parameter->getName (8).isNotEmpty()) << name;
    }
}

TEST (HostParameters, DefaultsMatchTheDocumentedValues)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    for (const auto& range : parameterRanges())
    {
        SCOPED_TRACE (range.name);
        auto* parameter = findParameter (*instance, range.name);
        ASSERT_NE (parameter, nullptr);

        // The test takes the plain-to-normalised mapping as linear: a range of 20 to 200 with
        // default 110 gives 90 / 180 = 0.5.
        const auto expected = (range.defaultValue - range.start) / (range.end - range.start);
        EXPECT_NEAR (parameter->getDefaultValue(), expected, 1.0e-6f);
        // On a fresh instance the current value must equal the default.
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-6f);
    }
}

TEST (HostParameters, TextsParseBackToTheSameValue)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    for (const auto& range : parameterRanges())
    {
        auto* parameter = findParameter (*instance, range.name);
        ASSERT_NE (parameter, nullptr) << range.name;

        // The default plus both ends and the midpoint of the normalised range.
        for (auto value : { parameter->getDefaultValue(), 0.0f, 0.5f, 1.0f })
        {
            const auto text = parameter->getText (value, 1024);
            SCOPED_TRACE (range.name + std::string (" at ") + std::to_string (value) + " reads \"" + text.toStdString() + "\"");

            // A switch has two values: half-way reads "On" and comes back as on.
            const auto expected = range.isSwitch ? (value >= 0.5f ? 1.0f : 0.0f) : value;
            EXPECT_TRUE (text.isNotEmpty());
            // The 1e-5 tolerance leaves room for digits the text rounds away.
            EXPECT_NEAR (parameter->getValueForText (text), expected, 1.0e-5f);
        }
    }
}

TEST (HostThreads, MessageThreadSetsParametersWhileAudioThreadProcesses)
{
    constexpr int blockSize = 32;
    // Small blocks give many processBlock calls for the parameter changes to fall between.
    constexpr int numBlocks = 500;
    auto instance = loadPreparedInstance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    std::atomic<bool> audioDone { false };
    std::atomic<int> changes { 0 };
    // Written only by the audio thread and read after join, so it needs no atomic.
    std::string audioProblem;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Seeded generators make the noise and the parameter choices repeatable, though the
        // interleaving is not.
        juce::Random random (8);

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            instance->processBlock (buffer, midi);

            // Only the first bad block is recorded.
            if (auto bad = findBadSample (buffer); ! bad.empty() && audioProblem.empty())
                audioProblem = "block " + std::to_string (block) + ": " + bad;

            // Make sure the two threads really interleave, however the machine schedules them.
            if (block % 25 == 0)
            {
                // Every 25th block waits for ten more changes from the other thread, at most 5
                // seconds, so a stalled thread cannot hang the test.
                const auto target = changes.load() + 10;
                const auto deadline = juce::Time::getMillisecondCounter() + 5000;

                while (changes.load() < target && juce::Time::getMillisecondCounter() < deadline)
                    std::this_thread::yield();
            }
        }

        audioDone.store (true);
    });

    const auto& parameters = instance->getParameters();
    juce::Random random (9);

    // Random parameters are changed inside begin/end gestures until the audio thread is done.
    while (! audioDone.load())
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();

        // fetch_add returns the old count, so the message loop runs for 1 ms at changes 0, 16, 32
        // and so on, letting the plug-in's timers run.
        if (changes.fetch_add (1) % 16 == 0)
            pumpMessages (1);
    }

    audio.join();
    EXPECT_EQ (audioProblem, "");
    // Blocks 0, 25, …, 475 are 20 waits of ten changes, so at least 200 changes unless a wait
    // timed out.
    EXPECT_GE (changes.load(), numBlocks / 25 * 10) << "the threads did not interleave";
}

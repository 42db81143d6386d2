/*
 * Drives loaded instances with generated sine and noise and judges the output by bad samples, peak
 * level, amplitude at one frequency, and sample-by-sample comparison with
 * processedByFreshInstance. Most tests give an instance some history (re-preparing, empty blocks,
 * oversized blocks, refused rates) and compare it with a fresh instance given the same settings
 * and input, so any state left behind shows up as a difference. settingsToTry gathers the factory
 * presets and both extremes; only the factory entries are held to a level window.
 */
#include "HostFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace korvalin::host;

// What hosts do to a plug-in's audio path beyond plain playback: odd block
// sizes, several rates, re-preparing, silence after noise, and automation
// arriving every few samples.
namespace
{
// Largest absolute sample over all channels and the whole buffer.
float peakOf (const juce::AudioBuffer<float>& buffer) { return buffer.getMagnitude (0, buffer.getNumSamples()); }

struct NamedSettings
{
    std::string name;
    Settings settings;
    // True for factory presets only: the sweep test checks their output level, while the extremes
    // are checked only for bad samples.
    bool isFactory;
};

// The factory presets first, then everything at the top and everything at the bottom.
std::vector<NamedSettings> settingsToTry()
{
    std::vector<NamedSettings> all;

    for (auto& [name, settings] : factorySettings())
        all.push_back ({ name, settings, true });

    all.push_back ({ "everything at the top", extremeSettings (true), false });
    all.push_back ({ "everything at the bottom", extremeSettings (false), false });
    return all;
}
} // namespace

TEST (HostProcessing, RatesBlockSizesAndSettingsGiveCleanSaneOutput)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 1, 32, 64, 250, 512, 1024 };

    for (const auto& setting : settingsToTry())
    {
        for (auto rate : rates)
        {
            // One instance per setting and rate, prepared again for each block size below.
            auto instance = loadInstance (rate, 1024);
            ASSERT_NE (instance, nullptr);

            for (auto blockSize : blockSizes)
            {
                SCOPED_TRACE (setting.name + " at " + std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (blockSize));

                // A different block size re-activates the instance, which starts it afresh.
                instance->prepareToPlay (rate, blockSize);
                applySettings (*instance, setting.settings);

                // Block size 1 costs a host call per sample: a shorter run says as much.
                const auto numSamples = blockSize == 1 ? 2048 : static_cast<int> (rate / 10);

                // At 48000 Hz that is 4800 samples, a tenth of a second; blocks of 1 use 2048
                // instead.
                auto silence = juce::AudioBuffer<float> (2, numSamples);
                silence.clear();
                processInBlocks (*instance, silence, blockSize);
                EXPECT_EQ (findBadSample (silence), "") << "silence in";
                // Silence is sent first, while the instance has heard nothing since the prepare.
                EXPECT_LE (peakOf (silence), 1.0e-6f) << "silence in must give silence out";

                // Seeded by the block size, so each block size gets its own repeatable noise.
                const auto input = makeNoise (2, numSamples, 0.25f, blockSize);
                auto noise = input;
                processInBlocks (*instance, noise, blockSize);
                EXPECT_EQ (findBadSample (noise), "") << "noise in";

                // The tails of the filters decay into silence: no denormals on the way.
                auto tail = juce::AudioBuffer<float> (2, 4 * numSamples);
                // Four times the run length in zeros gives the tails time to decay while every
                // sample is still checked.
                tail.clear();
                processInBlocks (*instance, tail, blockSize);
                EXPECT_EQ (findBadSample (tail), "") << "silence after noise";

                if (setting.isFactory)
                {
                    // Gain from peak out over peak in: half the input peak is about -6 dB, inside
                    // the -12 to +6 dB window.
                    const auto gainDb = juce::Decibels::gainToDecibels (peakOf (noise) / peakOf (input));
                    EXPECT_GT (gainDb, -12.0f) << "a factory setting should not swallow the signal";
                    EXPECT_LT (gainDb, 6.0f) << "a factory setting should not blow the level up";
                }
            }

            instance->releaseResources();
        }
    }
}

TEST (HostProcessing, RecoversWithinOneBlockAfterNaNOrInfiniteInput)
{
    auto chugCutting = factorySettings()[1].second;
    // Appended after the preset's own values, with the sensitivity at 100 so the Chug band cuts.
    chugCutting.emplace_back ("Chug Sensitivity", 100.0f);

    // Empty settings leave the instance at its defaults.
    const std::pair<const char*, Settings> cases[] = {
        { "default settings", {} },
        { "every module on, the Chug band cutting", chugCutting },
        { "every parameter at its top", extremeSettings (true) },
    };

    for (const auto& [what, settings] : cases)
    {
        for (auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (std::string (what) + (std::isnan (poison) ? ", a NaN sample" : ", an infinite sample"));
            // A fresh instance for each case and kind of bad value, so no earlier run carries
            // over.
            auto instance = loadPreparedInstance (48000.0, 256);
            ASSERT_NE (instance, nullptr);
            applySettings (*instance, settings);

            // 2048 samples of noise give the filters a history before the bad block.
            auto before = makeNoise (2, 2048, 0.5f, 1);
            processInBlocks (*instance, before, 256);

            auto bad = makeNoise (2, 256, 0.5f, 2);
            // One bad sample per channel, with different positions and signs, inside a single
            // 256-sample block; that block's output is not checked.
            bad.setSample (0, 100, poison);
            bad.setSample (1, 200, -poison);
            processInBlocks (*instance, bad, 256);

            // The block after the bad one must be clean again, and stay clean.
            auto after = makeNoise (2, 4096, 0.5f, 3);
            processInBlocks (*instance, after, 256);
            EXPECT_EQ (findBadSample (after), "");
            // A chain that turns clean by going silent would pass the bad-sample check, so a peak
            // above 0.01 is required too.
            EXPECT_GT (peakOf (after), 0.01f) << "the output must not fall silent either";
        }
    }
}

TEST (HostProcessing, RandomAutomationEvery32Samples)
{
    constexpr int blockSize = 32;
    auto instance = loadPreparedInstance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    juce::Random random (2026);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < 3000; ++block)
    {
        // One to four random normalised changes before each block.
        const auto changes = 1 + random.nextInt (4);

        for (int i = 0; i < changes; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        // Switches, bypass and mix get flipped often: those are the paths that change shape.
        if (block % 7 == 0)
            instance->getBypassParameter()->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);

        // Every fifth block Mix goes to 1 about half the time, otherwise to a random value.
        if (block % 5 == 0)
            findParameter (*instance, "Mix")->setValueNotifyingHost (random.nextBool() ? 1.0f : random.nextFloat());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        // Called directly with one 32-sample block; the buffer is refilled with new noise before
        // each call.
        instance->processBlock (buffer, midi);

        const auto bad = findBadSample (buffer);
        // ASSERT stops at the first bad block instead of reporting up to 3000 failures.
        ASSERT_EQ (bad, "") << "block " << block;
    }
}

TEST (HostProcessing, RepreparingWithoutReleaseStartsAfresh)
{
    const auto input = makeNoise (2, 4096, 0.5f, 11);
    const auto settings = factorySettings()[1].second;

    // The reference runs at the rate and block size of the second prepare.
    const auto expected = processedByFreshInstance (settings, input, 48000.0, 256);

    auto instance = loadPreparedInstance (44100.0, 512);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, settings);
    // Louder noise at another rate and block size gives the instance a history the reference never
    // had.
    auto first = makeNoise (2, 4096, 0.8f, 12);
    processInBlocks (*instance, first, 512);

    // Prepared again, with no releaseResources in between and other rate and size.
    instance->prepareToPlay (48000.0, 256);
    auto output = input;
    processInBlocks (*instance, output, 256);

    // Zero tolerance: the output must equal the reference exactly.
    EXPECT_EQ (firstDifference (output, expected), "") << "after a new prepare the output must not depend on what went before";
}

TEST (HostProcessing, SampleRateChangeBetweenBlocksMovesTheFilters)
{
    auto instance = loadPreparedInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, flatChain());
    // On an otherwise flat chain only the Rumble band shapes the 120 Hz tone.
    setPlainValue (*instance, "Rumble Amount", 100.0f);

    auto first = makeSine (2, 24000, 48000.0, 120.0, 0.25f);
    // Half a second at 48 kHz builds filter state at the old rate before the change.
    processInBlocks (*instance, first, 512);

    instance->prepareToPlay (96000.0, 512);
    const auto input = makeSine (2, 96000, 96000.0, 120.0, 0.25f);
    auto output = input;
    processInBlocks (*instance, output, 512);

    // Measured over samples 48000 to 96000, clear of the start after the change; from an input
    // amplitude of 0.25, -12 dB means an output component near 0.063.
    const auto gainDb = 20.0 * std::log10 (amplitudeAt (output, 0, 48000, 96000, 96000.0, 120.0)
                                           / amplitudeAt (input, 0, 48000, 96000, 96000.0, 120.0));
    EXPECT_NEAR (gainDb, -12.0, 0.5) << "the Rumble band must sit at 120 Hz at the new rate too";
}

TEST (HostProcessing, ARefusedRateKeepsTheLastUsableRate)
{
    // Rates no filter can be designed for, handed over the way a host would. (JUCE's
    // wrapper itself replaces 0 and NaN by the last rate; infinity it passes on.)
    const auto settings = factorySettings()[1].second;
    auto input = makeNoise (2, 48000, 0.3f, 31);
    const auto tone = makeSine (2, input.getNumSamples(), 48000.0, 130.0, 0.4f);
    // Noise with a 130 Hz tone added to both channels.
    for (int channel = 0; channel < 2; ++channel)
        input.addFrom (channel, 0, tone, channel, 0, input.getNumSamples());

    // References at 96000 and 44100 Hz; each refused-rate run must match one of them exactly.
    const auto at96000 = processedByFreshInstance (settings, input, 96000.0, 64);
    const auto at44100 = processedByFreshInstance (settings, input, 44100.0, 64);

    // 0 and -1 are not positive, NaN is not a number and infinity is not finite; each is tried on
    // a used and on a new instance.
    for (const auto refused : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE ("refused rate " + std::to_string (refused));

        auto prepared = loadPreparedInstance (96000.0, 64);
        ASSERT_NE (prepared, nullptr);
        // The refused rate comes after a usable 96000 Hz prepare, and the settings are applied
        // after it.
        prepared->prepareToPlay (refused, 64);
        applySettings (*prepared, settings);
        auto output = input;
        processInBlocks (*prepared, output, 64);
        EXPECT_EQ (findBadSample (output), "");
        EXPECT_EQ (firstDifference (output, at96000), "") << "after 96 kHz the instance must keep running at 96 kHz";

        // A new instance that never had a usable rate runs at 44.1 kHz.
        auto fresh = loadPreparedInstance (refused, 64);
        ASSERT_NE (fresh, nullptr);
        applySettings (*fresh, settings);
        output = input;
        processInBlocks (*fresh, output, 64);
        EXPECT_EQ (findBadSample (output), "");
        EXPECT_EQ (firstDifference (output, at44100), "") << "a fresh instance must run at 44.1 kHz";
    }
}

TEST (HostProcessing, EmptyBlockChangesNothing)
{
    const auto input = makeNoise (2, 2048, 0.5f, 21);
    const auto settings = factorySettings()[2].second;

    // The reference gets the same input in the same 512-sample blocks with no empty ones between.
    const auto expected = processedByFreshInstance (settings, input, 48000.0, 512);

    auto instance = loadPreparedInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, settings);

    juce::MidiBuffer midi;
    auto output = input;

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        // A 0-sample view at the current offset into output's own memory, sent just before the
        // real block; 2048 samples give four such pairs.
        juce::AudioBuffer<float> empty (output.getArrayOfWritePointers(), 2, start, 0);
        instance->processBlock (empty, midi);

        // The real block is a view too, so output is processed in place.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
        instance->processBlock (block, midi);
    }

    EXPECT_EQ (firstDifference (output, expected), "") << "a block of 0 samples must leave the chain's state alone";
}

TEST (HostProcessing, MonoMatchesEachStereoChannel)
{
    auto settings = factorySettings()[4].second;
    settings.emplace_back ("Chug Enabled", 0.0f); // the Chug detector may listen to both channels at once

    const auto stereoInput = makeNoise (2, 8192, 0.5f, 31);

    // The stereo reference both mono runs are compared with, one channel at a time.
    const auto stereoOutput = processedByFreshInstance (settings, stereoInput, 48000.0, 512);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));

        auto mono = loadInstance (48000.0, 512);
        ASSERT_NE (mono, nullptr);
        // Mono in and out, set on the loaded instance before it is prepared.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (mono->setBusesLayout (layout));
        mono->prepareToPlay (48000.0, 512);
        applySettings (*mono, settings);

        // The stereo input's channel is copied into a one-channel buffer processed in place.
        juce::AudioBuffer<float> monoOutput (1, stereoInput.getNumSamples());
        monoOutput.copyFrom (0, 0, stereoInput, channel, 0, stereoInput.getNumSamples());
        processInBlocks (*mono, monoOutput, 512);

        juce::AudioBuffer<float> expected (1, stereoInput.getNumSamples());
        expected.copyFrom (0, 0, stereoOutput, channel, 0, stereoInput.getNumSamples());
        // A tolerance of 1e-6 rather than exact equality.
        EXPECT_EQ (firstDifference (monoOutput, expected, 1.0e-6f), "");
    }
}

TEST (HostProcessing, LayoutSwitchBetweenMonoAndStereo)
{
    auto instance = loadPreparedInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, factorySettings()[1].second);

    for (auto channels : { 1, 2, 1, 2 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channel(s)");
        // Released before each layout change and prepared again with the new channel count.
        instance->releaseResources();

        juce::AudioProcessor::BusesLayout layout;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (instance->setBusesLayout (layout));
        instance->prepareToPlay (48000.0, 256);

        // The seed equals the channel count, so both mono rounds get the same noise, as do both
        // stereo rounds.
        auto buffer = makeNoise (channels, 4096, 0.5f, channels);
        processInBlocks (*instance, buffer, 256);
        EXPECT_EQ (findBadSample (buffer), "");
        EXPECT_GT (peakOf (buffer), 0.01f);
    }
}

TEST (HostProcessing, BlockLargerThanPreparedSize)
{
    // VST3 forbids blocks above the maxSamplesPerBlock a host announced, but a host
    // that sends one must get the audio it would get in blocks of the announced
    // size: the plug-in's VST3 wrapper processes it in such pieces. Automation
    // between the blocks reaches both instances at the same sample.
    constexpr int preparedSize = 64;
    auto everythingOn = factorySettings()[1].second;
    everythingOn.emplace_back ("Mix", 60.0f);

    // One stretch of host audio: its length, the block size the host sends it in, and an optional
    // parameter change made before it.
    struct Segment
    {
        int numSamples, hostBlockSize;
        const char* parameter;
        float plainValue;
    };
    // In pieces of 64: 4096 is exactly 64 pieces, 3000 is 46 plus 56, each 500-sample host block
    // is seven plus 52, and 65 is one plus 1.
    const Segment segments[] = {
        { 4096, 4096, nullptr, 0.0f },
        { 3000, 3000, "Mix", 35.0f },        // 46 pieces and a short one
        { 1000, 500, "Air", 4.0f },
        { 65, 65, "High-Pass Frequency", 150.0f },
    };

    auto oversized = loadPreparedInstance (48000.0, preparedSize);
    auto announced = loadPreparedInstance (48000.0, preparedSize);
    ASSERT_NE (oversized, nullptr);
    ASSERT_NE (announced, nullptr);

    // The same settings and the same warm-up noise for both, so they enter the segments in the
    // same state.
    for (auto* instance : { oversized.get(), announced.get() })
    {
        applySettings (*instance, everythingOn);
        auto warmUp = makeNoise (2, preparedSize, 0.1f);
        processInBlocks (*instance, warmUp, preparedSize);
    }

    juce::int64 seed = 10;
    for (const auto& segment : segments)
    {
        SCOPED_TRACE (std::to_string (segment.numSamples) + " samples in host blocks of " + std::to_string (segment.hostBlockSize));

        // The change reaches both instances before the segment, at the same sample.
        if (segment.parameter != nullptr)
            for (auto* instance : { oversized.get(), announced.get() })
                setPlainValue (*instance, segment.parameter, segment.plainValue);

        // The pre-increment gives each segment its own noise, seeds 11 to 14.
        const auto input = makeNoise (2, segment.numSamples, 0.5f, ++seed);
        auto fromOversized = input;
        auto fromAnnounced = input;
        // The oversized instance receives host blocks larger than the 64 it was prepared for.
        processInBlocks (*oversized, fromOversized, segment.hostBlockSize);

        // The same host blocks, each cut to the announced size by the host itself.
        for (int start = 0; start < segment.numSamples; start += segment.hostBlockSize)
        {
            // A view of one host block, hostBlockSize long or shorter at the end, which
            // processInBlocks cuts into pieces of 64.
            juce::AudioBuffer<float> hostBlock (fromAnnounced.getArrayOfWritePointers(), 2, start,
                                                std::min (segment.hostBlockSize, segment.numSamples - start));
            processInBlocks (*announced, hostBlock, preparedSize);
        }

        EXPECT_EQ (findBadSample (fromOversized), "");
        EXPECT_GT (peakOf (fromOversized), 0.01f);
        // The two outputs must be identical, with no tolerance.
        EXPECT_EQ (firstDifference (fromOversized, fromAnnounced), "");
    }
}

#include "processor/ChugBand.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvalin
{
namespace
{
constexpr double rate = 44100.0;

/** A band prepared the way the processor prepares it (detector Q 0 switches the detector off). */
struct PreparedBand : ChugBand
{
    explicit PreparedBand (double bandRate = rate, float bandDetectorQ = 0.0f)
    {
        prepare ({ bandRate, 4096, 2 });
        setDetectorQ (bandDetectorQ);
    }
};

// Attack 0 ms makes the envelope jump to the input's level, and a long hold keeps it there,
// so a constant input gives a constant level and a constant target.
void setSteadyLevelDetector (ChugBand& band, float frequency, float rangeDb, float thresholdDb, float ratio)
{
    band.setParameters (frequency, rangeDb, 2.0f, thresholdDb, 0.0f, 80.0f, 10000.0f, ratio);
}

float levelDbOf (float amplitude) { return 20.0f * std::log10 (amplitude + 0.000001f); }

void processConstant (ChugBand& band, float value, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    band.process (juce::dsp::AudioBlock<float> (buffer));
}

//==============================================================================
struct LawCase
{
    float overDb, ratio, rangeDb, expectedDb;
};

class ChugGainLaw : public testing::TestWithParam<LawCase>
{
};

TEST_P (ChugGainLaw, SettlesAtTheTargetOfTheLevelAboveThreshold)
{
    const auto& c = GetParam();
    constexpr float amplitude = 0.5f;
    PreparedBand band;
    setSteadyLevelDetector (band, 200.0f, c.rangeDb, levelDbOf (amplitude) - c.overDb, c.ratio);

    processConstant (band, amplitude, 4000);

    EXPECT_NEAR (band.gainDb.load(), c.expectedDb, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Table, ChugGainLaw,
                          testing::Values (LawCase { 8.0f, 4.0f, -36.0f, -6.0f },  // 0.75 x 8 dB over
                                           LawCase { 8.0f, 4.0f, -3.0f, -3.0f },   // limited by the range
                                           LawCase { 8.0f, 4.0f, 10.0f, 6.0f },    // the range's sign gives the direction
                                           LawCase { 8.0f, 4.0f, 0.0f, 0.0f },     // no range, no change
                                           LawCase { -2.0f, 4.0f, -36.0f, 0.0f },  // below the threshold
                                           LawCase { 6.0f, 1.0f, -18.0f, -9.0f },  // ratio 1: half of 12 dB gives half the range
                                           LawCase { 24.0f, 0.5f, -18.0f, -18.0f })); // full range from 12 dB over

TEST (ChugBand, RampTakes1764StepsAt44100And1920At48000)
{
    for (const auto& [sampleRate, steps] : { std::pair { 44100.0, 1764 }, std::pair { 48000.0, 1920 } })
    {
        PreparedBand band (sampleRate);
        setSteadyLevelDetector (band, 200.0f, -36.0f, levelDbOf (0.5f) - 8.0f, 4.0f);

        processConstant (band, 0.5f, steps - 1);
        const auto beforeEnd = band.gainDb.load();
        EXPECT_NEAR (beforeEnd, -6.0f * static_cast<float> (steps - 1) / static_cast<float> (steps), 1.0e-4);
        EXPECT_NE (beforeEnd, -6.0f);

        processConstant (band, 0.5f, 1);
        EXPECT_NEAR (band.gainDb.load(), -6.0f, 1.0e-5) << sampleRate;
    }
}

TEST (ChugBand, SilenceReturnsTheGainToZeroWithin40Ms)
{
    PreparedBand band;
    band.setParameters (200.0f, -18.0f, 2.0f, -30.0f, 12.0f, 80.0f, 0.0f, 4.0f);
    auto loud = test::makeSine (rate, 200.0f, 0.5f, 8000, 2);
    band.process (juce::dsp::AudioBlock<float> (loud));
    ASSERT_LT (band.gainDb.load(), -10.0f);

    // Without release the envelope drops at once, so the ramp back starts with the first silent sample.
    band.setParameters (200.0f, -18.0f, 2.0f, -30.0f, 12.0f, 0.0f, 0.0f, 4.0f);
    processConstant (band, 0.0f, 1763);
    EXPECT_LT (band.gainDb.load(), 0.0f);
    processConstant (band, 0.0f, 1);
    EXPECT_EQ (band.gainDb.load(), 0.0f);
}

//==============================================================================
// A sine at the band's centre through the real detector settings of the processor.
juce::AudioBuffer<float> cuttingSignal (int channels, int numSamples = 8192)
{
    return test::makeSine (rate, 200.0f, 0.5f, numSamples, channels);
}

void setCutting (ChugBand& band) { band.setParameters (200.0f, -18.0f, 2.0f, -48.0f, 12.0f, 80.0f, 0.0f, 4.0f); }

/** A band with the processor's detector, set to cut a loud sine at its centre. */
struct CuttingBand : PreparedBand
{
    CuttingBand() : PreparedBand (rate, 0.8f) { setCutting (*this); }

    void run (juce::AudioBuffer<float>& buffer) { process (juce::dsp::AudioBlock<float> (buffer)); }
};

TEST (ChugBand, CutsASineAtItsCentreByTheSettledGain)
{
    CuttingBand band;
    auto signal = cuttingSignal (2, 44100);
    const auto before = test::rms (signal, 0, 30000);
    band.run (signal);

    EXPECT_NEAR (band.gainDb.load(), -18.0f, 1.0e-3);
    EXPECT_NEAR (20.0 * std::log10 (test::rms (signal, 0, 30000) / before), -18.0, 0.1);
}

TEST (ChugBand, MonoBlockBehavesLikeTwoIdenticalChannels)
{
    CuttingBand stereoBand, monoBand;
    auto stereo = cuttingSignal (2);
    auto mono = cuttingSignal (1);
    stereoBand.run (stereo);
    monoBand.run (mono);

    EXPECT_EQ (monoBand.gainDb.load(), stereoBand.gainDb.load());

    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST (ChugBand, ChannelsFromTheThirdOnPassUnchanged)
{
    CuttingBand threeBand, twoBand;
    auto three = cuttingSignal (3);
    auto two = cuttingSignal (2);
    const auto original = cuttingSignal (1);
    threeBand.run (three);
    twoBand.run (two);

    for (int i = 0; i < three.getNumSamples(); ++i)
    {
        ASSERT_EQ (three.getSample (0, i), two.getSample (0, i)) << i;
        ASSERT_EQ (three.getSample (1, i), two.getSample (1, i)) << i;
        ASSERT_EQ (three.getSample (2, i), original.getSample (0, i)) << i;
    }
}

// Runs the same signal through two bands, one of which also sees an interruption first.
void expectInterruptionLeavesNoTrace (const std::function<void (ChugBand&)>& interrupt)
{
    CuttingBand interrupted, plain;
    auto first = cuttingSignal (2, 1000);
    auto firstCopy = first;
    interrupted.run (first);
    plain.run (firstCopy);

    interrupt (interrupted);
    EXPECT_EQ (interrupted.gainDb.load(), 0.0f);

    interrupted.setEnabled (true);
    setCutting (interrupted);
    auto second = cuttingSignal (2, 1000);
    auto secondCopy = second;
    interrupted.run (second);
    plain.run (secondCopy);

    EXPECT_EQ (interrupted.gainDb.load(), plain.gainDb.load());

    for (int i = 0; i < second.getNumSamples(); ++i)
        ASSERT_EQ (second.getSample (1, i), secondCopy.getSample (1, i)) << i;
}

TEST (ChugBand, DisabledBandPublishesZeroAndLeavesAudioAndStateAlone)
{
    expectInterruptionLeavesNoTrace ([] (ChugBand& band)
    {
        band.setEnabled (false);
        auto loud = cuttingSignal (2, 500);
        const auto original = loud;
        band.process (juce::dsp::AudioBlock<float> (loud));

        for (int i = 0; i < loud.getNumSamples(); ++i)
            ASSERT_EQ (loud.getSample (0, i), original.getSample (0, i));
    });
}

TEST (ChugBand, EmptyBlockPublishesZeroAndLeavesTheRampWhereItWas)
{
    expectInterruptionLeavesNoTrace ([] (ChugBand& band)
    {
        juce::AudioBuffer<float> empty (2, 0);
        band.process (juce::dsp::AudioBlock<float> (empty));
    });
}

TEST (ChugBand, RecoversFromNonFiniteInputWithinOneBlock)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        CuttingBand band;
        auto poisoned = cuttingSignal (2, 512);
        poisoned.setSample (0, 100, bad);
        poisoned.setSample (1, 100, -bad);
        band.run (poisoned);

        auto clean = cuttingSignal (2, 44100);
        band.run (clean);

        EXPECT_TRUE (test::allFinite (clean)) << bad;
        // The detector works again: the band is back to cutting the loud sine.
        EXPECT_NEAR (band.gainDb.load(), -18.0f, 1.0e-3) << bad;
    }
}
} // namespace
} // namespace korvalin

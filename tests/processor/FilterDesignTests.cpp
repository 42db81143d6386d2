/*
 * Checks tiltToFrequency and designFilters against reference values computed here in double
 * precision, then checks the Off ends of the two pass filters on the whole processor. The tilt
 * cases feed anchors and a tilt straight in. The coefficient cases edit a default FilterSettings
 * through a callback, design at the row's rate, pick one CoefficientSet by pointer-to-member and
 * divide it by its a0 before comparing it with closed-form biquad formulas. The Off cases run
 * identical noise through two processor harnesses and compare the outputs bit for bit.
 */
#include "processor/FilterDesign.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace korvalin
{
namespace
{
//==============================================================================
struct TiltCase
{
    // tilt is clamped to -100..100, as the -250 and 180 rows show; low, mid and high are the
    // frequencies reached at -100, 0 and 100.
    float tilt, low, mid, high;
    double expectedHz;
};

class TiltMapping : public testing::TestWithParam<TiltCase>
{
};

TEST_P (TiltMapping, MovesTheCentreBetweenThreeAnchorsInEqualRatiosPerHalf)
{
    const auto& c = GetParam();
    // The tolerance is relative, 2 parts per million of the expected value, so float rounding
    // counts the same at 60 Hz as at 7.5 kHz.
    EXPECT_NEAR (tiltToFrequency (c.tilt, c.low, c.mid, c.high), c.expectedHz, c.expectedHz * 2.0e-6);
}

// The rows fix a geometric interpolation within each half: below zero the result is low × (mid /
// low)^((tilt + 100) / 100), above zero it is mid × (high / mid)^(tilt / 100). For tilt 25 with
// anchors 100, 200 and 300 that gives 200 × 1.5^0.25, about 221.3 Hz.
INSTANTIATE_TEST_SUITE_P (Anchors, TiltMapping,
                          testing::Values (TiltCase { -100.0f, 60.0f, 120.0f, 180.0f, 60.0 },
                                           TiltCase { 0.0f, 60.0f, 120.0f, 180.0f, 120.0 },
                                           TiltCase { 100.0f, 60.0f, 120.0f, 180.0f, 180.0 },
                                           TiltCase { -250.0f, 60.0f, 120.0f, 180.0f, 60.0 },
                                           TiltCase { 180.0f, 60.0f, 120.0f, 180.0f, 180.0 },
                                           // Halfway in each half is the geometric mean of its anchors.
                                           TiltCase { -50.0f, 200.0f, 380.0f, 500.0f, std::sqrt (200.0 * 380.0) },
                                           TiltCase { 50.0f, 200.0f, 380.0f, 500.0f, std::sqrt (380.0 * 500.0) },
                                           TiltCase { 25.0f, 100.0f, 200.0f, 300.0f, 200.0 * std::pow (1.5, 0.25) },
                                           TiltCase { -75.0f, 4500.0f, 6000.0f, 7500.0f,
                                                      4500.0 * std::pow (6000.0 / 4500.0, 0.25) }));

//==============================================================================
// Expected sets from the textbook formulas in double precision, normalised by a0.
using Normalised = std::array<double, 5>;

// Second-order high-pass with Q 0.707 from the prewarped bilinear transform, returned as b0, b1,
// b2, a1, a2 already divided by a0. At 60 Hz and 44100 Hz, k is about 0.00427 and c about 0.994,
// so b0, b1 and b2 come out near 0.994, -1.988 and 0.994.
Normalised highPass (double f, double fs)
{
    const auto k = std::tan (juce::MathConstants<double>::pi * f / fs);
    const auto c = 1.0 / (1.0 + k / 0.707 + k * k);
    return { c, -2.0 * c, c, 2.0 * c * (k * k - 1.0), c * (1.0 - k / 0.707 + k * k) };
}

Normalised lowPass (double f, double fs)
{
    // Using the cotangent instead of the tangent mirrors the high-pass design, which is why b1
    // turns positive and a1 uses 1 - n² instead of k² - 1.
    const auto n = 1.0 / std::tan (juce::MathConstants<double>::pi * f / fs);
    const auto c = 1.0 / (1.0 + n / 0.707 + n * n);
    return { c, 2.0 * c, c, 2.0 * c * (1.0 - n * n), c * (1.0 - n / 0.707 + n * n) };
}

Normalised peak (double f, double fs, double q, double gainDb)
{
    // The gain in dB becomes an amplitude square root. At 0 dB a is 1, so numerator and
    // denominator coincide and the filter is flat; the AirFlat and TameAmountZeroIsFlat rows rely
    // on this.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto w = 2.0 * juce::MathConstants<double>::pi * f / fs;
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha / a;
    return { (1.0 + alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos (w) / a0,
             (1.0 - alpha / a) / a0 };
}

// One row of the coefficient table: configure edits default settings, filter picks which
// CoefficientSet of the returned FilterDesign is checked, and expected builds the reference for
// the row's rate.
struct DesignCase
{
    const char* name;
    double rate;
    std::function<void (FilterSettings&)> configure;
    CoefficientSet FilterDesign::*filter;
    std::function<Normalised (double rate)> expected;
};

// Lets GoogleTest print a case by its name, since the struct holds std::function members that it
// cannot print usefully.
void PrintTo (const DesignCase& c, std::ostream* os) { *os << c.name; }

class FilterCoefficients : public testing::TestWithParam<DesignCase>
{
};

TEST_P (FilterCoefficients, MatchTheTextbookDesignAtTheExpectedFrequency)
{
    const auto& c = GetParam();
    FilterSettings settings;
    c.configure (settings);
    // The pointer-to-member selects one coefficient set out of the FilterDesign returned for this
    // case's settings and rate.
    const auto set = designFilters (settings, c.rate).*(c.filter);
    const auto expected = c.expected (c.rate);

    // The shared coefficient object stores the values multiplied by 1 / a0.
    const auto a0Inverse = 1.0f / set[3];
    // Element 3 is a0 and is left out, which gives the same b0, b1, b2, a1, a2 order as the
    // reference helpers.
    const std::array<float, 5> actual { set[0] * a0Inverse, set[1] * a0Inverse, set[2] * a0Inverse,
                                        set[4] * a0Inverse, set[5] * a0Inverse };

    // An absolute tolerance of 2e-6 per coefficient, so the single-precision results must track
    // the double-precision reference closely.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (actual[i], expected[i], 2.0e-6) << "coefficient " << i;
}

// Leaves FilterSettings as constructed. The default rows show that at 44100 Hz these defaults put
// the high-pass at 60 Hz, the low-pass at 12 kHz and Air at 0 dB.
const auto keepDefaults = [] (FilterSettings&) {};

// The rows show a design ceiling of 0.49 times the rate: the 12 kHz low-pass becomes 10804.5 Hz at
// 22050 Hz and Air's 10 kHz becomes 7840 Hz at 16000 Hz, while Fizz at 7500 Hz stays unchanged.
// Amounts scale gain linearly in dB, so Rumble at 50 gives -6 dB and Honk at 40 gives -4.8 dB out
// of -12 dB at full. Out-of-range amounts and tilts are clamped.
INSTANTIATE_TEST_SUITE_P (
    Table, FilterCoefficients,
    testing::Values (
        DesignCase { "HighPassDefault", 44100.0, keepDefaults, &FilterDesign::highPass,
                     [] (double fs) { return highPass (60.0, fs); } },
        // At 500 Hz the reciprocal of Q 0.707 differs measurably from the square root of two.
        DesignCase { "HighPassTop", 44100.0, [] (FilterSettings& s) { s.highPassHz = 500.0f; },
                     &FilterDesign::highPass, [] (double fs) { return highPass (500.0, fs); } },
        DesignCase { "HighPassOffStillDesigned", 44100.0, [] (FilterSettings& s) { s.highPassHz = 20.0f; },
                     &FilterDesign::highPass, [] (double fs) { return highPass (20.0, fs); } },
        DesignCase { "LowPassDefault", 44100.0, keepDefaults, &FilterDesign::lowPass,
                     [] (double fs) { return lowPass (12000.0, fs); } },
        DesignCase { "LowPassOffStillDesigned", 48000.0, [] (FilterSettings& s) { s.lowPassHz = 20000.0f; },
                     &FilterDesign::lowPass, [] (double fs) { return lowPass (20000.0, fs); } },
        DesignCase { "LowPassAtCeiling22050", 22050.0, keepDefaults, &FilterDesign::lowPass,
                     [] (double fs) { return lowPass (10804.5, fs); } },
        DesignCase { "AirStaysBelowCeiling22050", 22050.0, [] (FilterSettings& s) { s.air = 100.0f; },
                     &FilterDesign::air, [] (double fs) { return peak (10000.0, fs, 1.0, 12.0); } },
        DesignCase { "AirAtCeiling16000", 16000.0, [] (FilterSettings& s) { s.air = 100.0f; }, &FilterDesign::air,
                     [] (double fs) { return peak (7840.0, fs, 1.0, 12.0); } },
        DesignCase { "FizzBelowCeiling16000", 16000.0,
                     [] (FilterSettings& s) { s.fizzAmount = 100.0f; s.fizzTilt = 100.0f; }, &FilterDesign::fizz,
                     [] (double fs) { return peak (7500.0, fs, 20.0, -12.0); } },
        DesignCase { "AirCut", 44100.0, [] (FilterSettings& s) { s.air = -100.0f; }, &FilterDesign::air,
                     [] (double fs) { return peak (10000.0, fs, 1.0, -12.0); } },
        DesignCase { "AirClamped", 44100.0, [] (FilterSettings& s) { s.air = 250.0f; }, &FilterDesign::air,
                     [] (double fs) { return peak (10000.0, fs, 1.0, 12.0); } },
        DesignCase { "AirFlat", 44100.0, keepDefaults, &FilterDesign::air,
                     [] (double fs) { return peak (10000.0, fs, 1.0, 0.0); } },
        DesignCase { "RumbleFull", 44100.0, [] (FilterSettings& s) { s.rumbleAmount = 100.0f; },
                     &FilterDesign::rumble, [] (double fs) { return peak (120.0, fs, 2.0, -12.0); } },
        DesignCase { "RumbleHalf", 44100.0, [] (FilterSettings& s) { s.rumbleAmount = 50.0f; },
                     &FilterDesign::rumble, [] (double fs) { return peak (120.0, fs, 2.0, -6.0); } },
        DesignCase { "RumbleAmountClamped", 44100.0, [] (FilterSettings& s) { s.rumbleAmount = 180.0f; },
                     &FilterDesign::rumble, [] (double fs) { return peak (120.0, fs, 2.0, -12.0); } },
        DesignCase { "MudLowAnchor", 44100.0, [] (FilterSettings& s) { s.mudAmount = 100.0f; s.mudTilt = -100.0f; },
                     &FilterDesign::mud, [] (double fs) { return peak (200.0, fs, 2.0, -12.0); } },
        DesignCase { "HonkTiltBeyondRange", 44100.0, [] (FilterSettings& s) { s.honkAmount = 40.0f; s.honkTilt = 300.0f; },
                     &FilterDesign::honk, [] (double fs) { return peak (1200.0, fs, 2.0, -4.8); } },
        DesignCase { "BiteMiddle", 48000.0, [] (FilterSettings& s) { s.biteAmount = 100.0f; },
                     &FilterDesign::bite, [] (double fs) { return peak (2000.0, fs, 2.0, -12.0); } },
        DesignCase { "HarshHalfDown", 44100.0, [] (FilterSettings& s) { s.harshAmount = 100.0f; s.harshTilt = -50.0f; },
                     &FilterDesign::harsh, [] (double fs) { return peak (std::sqrt (2800.0 * 3500.0), fs, 2.0, -12.0); } },
        DesignCase { "FizzIsNarrow", 44100.0, [] (FilterSettings& s) { s.fizzAmount = 100.0f; },
                     &FilterDesign::fizz, [] (double fs) { return peak (6000.0, fs, 20.0, -12.0); } },
        DesignCase { "TameAmountZeroIsFlat", 44100.0, [] (FilterSettings& s) { s.biteTilt = 60.0f; },
                     &FilterDesign::bite, [] (double fs) { return peak (2000.0 * std::pow (1.3, 0.6), fs, 2.0, 0.0); } }),
    [] (const testing::TestParamInfo<DesignCase>& caseInfo) { return std::string (caseInfo.param.name); });

// The pass filters are stored with a0 exactly 1, so their normalisation in the table test divides
// by one.
TEST (FilterCoefficientSets, HighAndLowPassCarryA0OfOne)
{
    const auto design = designFilters (FilterSettings {}, 44100.0);
    EXPECT_EQ (design.highPass[3], 1.0f);
    EXPECT_EQ (design.lowPass[3], 1.0f);
}

//==============================================================================
// The "Off" ends of the two frequencies take their filter out of the chain entirely.
struct OffCase
{
    const char* id;
    float value;
    bool filterRuns;
};

class FrequencyOffPositions : public testing::TestWithParam<OffCase>
{
};

// Runs the same noise through a reference processor with both frequencies at Off and through one
// with the case's single parameter changed, then compares the two outputs bit for bit.
TEST_P (FrequencyOffPositions, DecideWhetherTheFilterRuns)
{
    const auto& c = GetParam();
    const auto noise = test::makeNoise (4096, 2, 0.5f, 7);

    test::ProcessorHarness reference;
    // Tame and Chug are switched off so that the only processing that can differ between the two
    // runs is the filter under test.
    reference.set ("EQ_TAME_ENABLE", 0.0f);
    reference.set ("EQ_CHUG_ENABLE", 0.0f);
    reference.set ("EQ_HPF_FREQ", 20.0f);
    reference.set ("EQ_LPF_FREQ", 20000.0f);
    auto expected = noise;
    reference.process (expected);

    test::ProcessorHarness harness;
    harness.set ("EQ_TAME_ENABLE", 0.0f);
    harness.set ("EQ_CHUG_ENABLE", 0.0f);
    harness.set ("EQ_HPF_FREQ", 20.0f);
    harness.set ("EQ_LPF_FREQ", 20000.0f);
    harness.set (c.id, c.value);
    auto actual = noise;
    harness.process (actual);

    // Exact equality rather than a tolerance: an Off filter must be removed from the chain, not
    // merely made close to flat.
    bool identical = true;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            identical = identical && actual.getSample (channel, i) == expected.getSample (channel, i);

    EXPECT_EQ (identical, ! c.filterRuns);
}

// Each frequency is checked at its Off end and one parameter step inside it, 1 Hz for the
// high-pass and 10 Hz for the low-pass.
INSTANTIATE_TEST_SUITE_P (Thresholds, FrequencyOffPositions,
                          testing::Values (OffCase { "EQ_HPF_FREQ", 20.0f, false }, OffCase { "EQ_HPF_FREQ", 21.0f, true },
                                           OffCase { "EQ_LPF_FREQ", 20000.0f, false },
                                           OffCase { "EQ_LPF_FREQ", 19990.0f, true }));
} // namespace
} // namespace korvalin

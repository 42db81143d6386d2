/*
 * Exercises the spectrum scope and its band helpers. The helpers are scopeBandLowerEdge and
 * scopeBandUpperEdge, which split 30 Hz to 18 kHz into logarithmic bands; bandPeakDecibels, which
 * reads the largest bin in a frequency range as dB against a full scale of 2048; scopeLevelToUnit,
 * which maps dB to 0 to 1; and smoothTowards, which eases a level. computeScopeBands takes pre and
 * post magnitude arrays of numBins, a sample rate and a chug activity value, updates the pre, post
 * and activity values and repaints. Pixel tests render the scope to check its corner brackets,
 * chug glow and post fill.
 */
#include "editor/EditorStyle.h"
#include "editor/SpectrumScope.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <vector>

namespace korvalin
{
namespace
{
constexpr int numBins = SpectrumScope::numBins;
// About 66.2 dB, so a bin magnitude of 2048 reads as 0 dB.
const float normalisationDb = 20.0f * std::log10 (2048.0f);

/** The magnitude that reads as the given dB after the transform's normalisation. */
float magnitudeForDb (float decibels)
{
    // For example, 0 dB gives 2048, and -40 dB gives 2048 * 0.01 = 20.48.
    return std::pow (10.0f, (decibels + normalisationDb) / 20.0f);
}

std::vector<float> flatSpectrum (float decibels)
{
    return std::vector<float> ((size_t) numBins, magnitudeForDb (decibels));
}

TEST (SpectrumScopeBands, EdgesRunLogarithmicallyFrom30HzTo18kHz)
{
    EXPECT_FLOAT_EQ (scopeBandLowerEdge (0), 30.0f);
    // The ratio 600 = 18000 / 30 is split into 159 equal log steps of 600^(1/159) ≈ 1.0411. This
    // makes band 158 end at 18 kHz and band 159 both start and end there.
    EXPECT_NEAR (scopeBandUpperEdge (0), 30.0f * std::pow (600.0f, 1.0f / 159.0f), 1e-4f);
    EXPECT_NEAR (scopeBandLowerEdge (1) / scopeBandLowerEdge (0), 1.0411f, 1e-4f);
    EXPECT_NEAR (scopeBandLowerEdge (80), 30.0f * std::pow (600.0f, 80.0f / 159.0f), 1e-2f);
    EXPECT_FLOAT_EQ (scopeBandUpperEdge (158), 18000.0f);
    EXPECT_FLOAT_EQ (scopeBandLowerEdge (159), 18000.0f);
    EXPECT_FLOAT_EQ (scopeBandUpperEdge (159), 18000.0f);

    // Adjacent bands must share edges exactly, with no gaps or overlaps.
    for (int i = 0; i < 159; ++i)
        EXPECT_EQ (scopeBandUpperEdge (i), scopeBandLowerEdge (i + 1)) << i;
}

TEST (SpectrumScopeBands, BandPeakReadsTheLargestBinOfItsRange)
{
    const float binWidth48k = 48000.0f / 2048.0f; // 23.4375 Hz
    // The floor is -100 dB minus the normalisation, about -166.2, and it is what an all-zero range
    // reads.
    const float silent = -100.0f - normalisationDb;

    std::vector<float> magnitudes ((size_t) numBins, 0.0f);
    EXPECT_FLOAT_EQ (bandPeakDecibels (magnitudes.data(), 30.0f, 31.25f, binWidth48k), silent);

    // 30 .. 31.25 Hz lies in bin 1 alone; a bin at 2048 is the transform's full scale, 0 dB.
    magnitudes[1] = 2048.0f;
    magnitudes[2] = 4096.0f;
    EXPECT_NEAR (bandPeakDecibels (magnitudes.data(), 30.0f, 31.25f, binWidth48k), 0.0f, 1e-4f);
    // 30 .. 50 Hz covers bins 1 and 2: the larger wins.
    EXPECT_NEAR (bandPeakDecibels (magnitudes.data(), 30.0f, 50.0f, binWidth48k), 6.0206f, 1e-3f);

    // A tiny magnitude floors at -100 dB before the normalisation.
    magnitudes.assign ((size_t) numBins, 0.0f);
    // 1e-7 would be -140 dB, below the -100 dB floor.
    magnitudes[1] = 1.0e-7f;
    EXPECT_FLOAT_EQ (bandPeakDecibels (magnitudes.data(), 30.0f, 31.25f, binWidth48k), silent);

    // Above 18 kHz nothing is read: at 48 kHz the top band is bin 768 alone.
    magnitudes.assign ((size_t) numBins, 0.0f);
    // 18000 / 23.4375 = 768 exactly. Making every bin from 769 up loud shows that none of them is
    // read.
    for (int k = 769; k < numBins; ++k)
        magnitudes[(size_t) k] = 1.0e6f;
    EXPECT_FLOAT_EQ (bandPeakDecibels (magnitudes.data(), 18000.0f, 18000.0f, binWidth48k), silent);

    // Below 36 kHz every band above Nyquist reads bin 1024 alone.
    const float binWidth32k = 32000.0f / 2048.0f;
    magnitudes.assign ((size_t) numBins, 0.0f);
    magnitudes[1024] = 2048.0f;
    EXPECT_NEAR (bandPeakDecibels (magnitudes.data(), 17000.0f, 18000.0f, binWidth32k), 0.0f, 1e-4f);
    // 1000 to 1040 Hz covers bins 64 to 66 only, so the loud bin 1024 does not leak into an
    // in-range band.
    EXPECT_FLOAT_EQ (bandPeakDecibels (magnitudes.data(), 1000.0f, 1040.0f, binWidth32k), silent);
}

TEST (SpectrumScopeBands, LevelToUnitAndSmoothing)
{
    struct Case
    {
        float decibels;
        float unit;
    };

    // The values fit (dB + 90) / 66 clamped to 0..1 and raised to 0.8. For example, -57 dB gives
    // 33 / 66 = 0.5, so 0.5^0.8. NaN is expected to read as 0.
    const Case cases[] = {
        { -200.0f, 0.0f }, { -100.0f, 0.0f }, { -90.0f, 0.0f }, { -57.0f, std::pow (0.5f, 0.8f) },
        { -24.0f, 1.0f },  { 0.0f, 1.0f },    { std::nanf (""), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (scopeLevelToUnit (c.decibels), c.unit, 1e-6f) << c.decibels;

    float level = 0.0f;
    // Rising covers 55 % of the gap per call and falling covers 12 %. So 0 goes up to 0.55 and
    // then down to 0.55 * 0.88 = 0.484.
    smoothTowards (level, 1.0f);
    EXPECT_FLOAT_EQ (level, 0.55f);
    smoothTowards (level, 0.0f);
    EXPECT_FLOAT_EQ (level, 0.55f * 0.88f);
    smoothTowards (level, level);
    EXPECT_FLOAT_EQ (level, 0.55f * 0.88f);
}

TEST (SpectrumScope, ExaggeratesThePostDifferenceAndSmoothsTheCurves)
{
    SpectrumScope scope;

    const auto pre = flatSpectrum (-40.0f);
    const auto post = flatSpectrum (-45.0f);
    // A first call starts from zero levels, so each smoothed level is 0.55 times its target.
    scope.computeScopeBands (pre.data(), post.data(), 48000.0, 0.0f);

    // 5 dB below the input is shown 12 dB below it.
    for (int i = 0; i < SpectrumScope::numBands; ++i)
    {
        EXPECT_NEAR (scope.getPreLevels()[(size_t) i], 0.55f * scopeLevelToUnit (-40.0f), 1e-4f) << i;
        EXPECT_NEAR (scope.getPostLevels()[(size_t) i], 0.55f * scopeLevelToUnit (-52.0f), 1e-4f) << i;
    }

    // Identical spectra put the post curve exactly on the pre curve.
    SpectrumScope same;
    // Several calls with the same data for pre and post must keep the two curves bit-identical
    // after smoothing.
    for (int call = 0; call < 3; ++call)
        same.computeScopeBands (pre.data(), pre.data(), 44100.0, 0.0f);
    EXPECT_EQ (same.getPostLevels(), same.getPreLevels());
}

TEST (SpectrumScope, ChugActivityRisesFastAndFallsSlowly)
{
    SpectrumScope scope;
    const auto silence = flatSpectrum (-200.0f);

    scope.computeScopeBands (silence.data(), silence.data(), 48000.0, 1.0f);
    // Activity rises half the gap from 0 toward 1, reaching 0.5. It then falls 15 % per call at 0
    // input: 0.5 * 0.85 = 0.425.
    EXPECT_FLOAT_EQ (scope.getChugActivity(), 0.5f);
    scope.computeScopeBands (silence.data(), silence.data(), 48000.0, 0.0f);
    EXPECT_FLOAT_EQ (scope.getChugActivity(), 0.425f);
    scope.computeScopeBands (silence.data(), silence.data(), 48000.0, 0.0f);
    EXPECT_FLOAT_EQ (scope.getChugActivity(), 0.425f * 0.85f);

    // Silence sits on the baseline.
    for (auto level : scope.getPostLevels())
        EXPECT_EQ (level, 0.0f);
}

TEST (SpectrumScope, NoSampleRateChangesNothing)
{
    SpectrumScope scope;
    scope.setBounds (0, 0, 456, 80);
    auto& repaints = test::RepaintCounter::watch (scope);

    const auto loud = flatSpectrum (-30.0f);
    // Sample rates of zero, negative or NaN must not repaint or touch any level or the activity.
    // The valid call that follows must repaint exactly once.
    scope.computeScopeBands (loud.data(), loud.data(), 0.0, 1.0f);
    scope.computeScopeBands (loud.data(), loud.data(), -44100.0, 1.0f);
    scope.computeScopeBands (loud.data(), loud.data(), std::nan (""), 1.0f);

    EXPECT_EQ (repaints.count, 0);
    EXPECT_EQ (scope.getChugActivity(), 0.0f);
    for (auto level : scope.getPreLevels())
        EXPECT_EQ (level, 0.0f);

    scope.computeScopeBands (loud.data(), loud.data(), 48000.0, 1.0f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_GT (scope.getPreLevels()[0], 0.0f);
}

TEST (SpectrumScope, PaintsBracketsGlowAndPostArea)
{
    const juce::Colour black (0xff000000);

    SpectrumScope fresh;
    fresh.setBounds (0, 0, 456, 80);
    auto freshImage = test::renderComponent (fresh);
    test::writeArtefact (freshImage, "spectrum-scope-fresh.png");

    // Where a corner's two bars overlap they add up.
    const auto bracket = test::over (black, juce::Colour (0x1fffffff));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (0, 5), bracket));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (5, 0), bracket));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (450, 79), bracket));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (0, 0), test::over (bracket, juce::Colour (0x1fffffff))));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (5, 5), black));
    EXPECT_TRUE (test::near (freshImage.getPixelAt (228, 50), black)); // no glow, no area
    EXPECT_TRUE (test::near (freshImage.getPixelAt (228, 77), black)); // below the baseline

    // Chug activity 0.5 on silence: the glow reaches from the baseline (73) up to y 30.1.
    SpectrumScope glowing;
    glowing.setBounds (0, 0, 456, 80);
    const auto silence = flatSpectrum (-200.0f);
    glowing.computeScopeBands (silence.data(), silence.data(), 48000.0, 1.0f);
    auto glowImage = test::renderComponent (glowing);
    test::writeArtefact (glowImage, "spectrum-scope-chug-glow.png");

    // The glow must be reddish near the baseline and fade with height, so row 66 is redder than
    // row 40. Row 28 lies above its reach at 30.1.
    const auto nearBase = glowImage.getPixelAt (228, 66);
    EXPECT_GT (nearBase.getRed(), 15);
    EXPECT_LT (nearBase.getGreen(), 8);
    EXPECT_GT (nearBase.getRed(), glowImage.getPixelAt (228, 40).getRed());
    EXPECT_TRUE (test::near (glowImage.getPixelAt (228, 28), black));

    // A pre spectrum falling with frequency and a post curve cut in the low mids.
    SpectrumScope working;
    working.setBounds (0, 0, 456, 80);
    std::vector<float> pre ((size_t) numBins), post ((size_t) numBins);
    for (int k = 0; k < numBins; ++k)
    {
        const float hz = (float) k * 48000.0f / 2048.0f;
        // jmax holds bins below 30 Hz, including DC, at -30 dB. Above 30 Hz the level falls 18 dB
        // per decade.
        const float db = -30.0f - 18.0f * std::log10 (juce::jmax (hz, 30.0f) / 30.0f);
        const float cut = (hz > 150.0f && hz < 500.0f) ? -6.0f : 0.0f;
        pre[(size_t) k] = magnitudeForDb (db);
        post[(size_t) k] = magnitudeForDb (db + cut);
    }
    // Twelve calls with chug activity 0.2 let the smoothed curves approach their targets before
    // rendering.
    for (int call = 0; call < 12; ++call)
        working.computeScopeBands (pre.data(), post.data(), 48000.0, 0.2f);
    auto workingImage = test::renderComponent (working);
    test::writeArtefact (workingImage, "spectrum-scope-working.png");

    // Inside the filled post area, under the curves, the fill is a deep red.
    const auto fill = workingImage.getPixelAt (30, 60);
    EXPECT_GT (fill.getRed(), 120);
    EXPECT_LT (fill.getGreen(), 50);
    EXPECT_LT (fill.getBlue(), 50);
}
} // namespace
} // namespace korvalin

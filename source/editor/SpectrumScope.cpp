/*
 * Turns a pre and a post magnitude spectrum into 160 smoothed display heights and draws them.
 * computeScopeBands walks log-spaced bands and takes each band's peak bin in dB from both spectra.
 * It enlarges the post value's departure from the pre value, maps both to 0..1 and eases the
 * stored levels towards them, fast up and slow down. It also eases chugActivity. paint reads only
 * those stored arrays: an optional glow, the filled post area with its outline, and the pre curve
 * on top with a dark underlay.
 */
#include "SpectrumScope.h"

#include "EditorStyle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace korvalin
{
namespace
{
constexpr float lowestBandHz = 30.0f;
constexpr float bandSpanRatio = 600.0f; // 30 Hz * 600 = 18 kHz
constexpr float exaggeration = 2.4f;
constexpr float silenceDb = -100.0f;

constexpr float plotLeft = 9.0f;
constexpr float plotTop = 7.0f;

// Each corner gets an L-shaped mark made of one horizontal and one vertical bar.
void drawCornerBrackets (juce::Graphics& g, float w, float h)
{
    constexpr float length = 11.0f;
    constexpr float thickness = 1.5f;

    g.setColour (colourFromBytes (255, 255, 255, 0.12f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, length, thickness));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, thickness, length));
    g.fillRect (juce::Rectangle<float> (w - length, 0.0f, length, thickness));
    g.fillRect (juce::Rectangle<float> (w - thickness, 0.0f, thickness, length));
    g.fillRect (juce::Rectangle<float> (0.0f, h - thickness, length, thickness));
    g.fillRect (juce::Rectangle<float> (0.0f, h - length, thickness, length));
    g.fillRect (juce::Rectangle<float> (w - length, h - thickness, length, thickness));
    g.fillRect (juce::Rectangle<float> (w - thickness, h - length, thickness, length));
}

/** Appends the band points; startsNewSubPath makes the first point begin the path. */
void addBandPoints (juce::Path& path, bool startsNewSubPath, const std::array<float, SpectrumScope::numBands>& levels,
                    float step, float baseline, float plotHeight)
{
    for (int i = 0; i < SpectrumScope::numBands; ++i)
    {
        // Bands are spaced evenly across the width, so the frequency axis is logarithmic on
        // screen; level 1 reaches plotHeight above the baseline.
        const juce::Point<float> point (plotLeft + (float) i * step, baseline - plotHeight * levels[(size_t) i]);

        if (i == 0 && startsNewSubPath)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
}
} // namespace

float scopeBandLowerEdge (int band)
{
    // Band 0 starts at 30 Hz and band 159 at 30 * 600 = 18000 Hz.
    return lowestBandHz * std::pow (bandSpanRatio, (float) band / (float) (SpectrumScope::numBands - 1));
}

float scopeBandUpperEdge (int band)
{
    // The cap keeps the last band from reaching beyond 18 kHz, so its upper edge equals its lower
    // edge.
    const float exponent = juce::jmin ((float) (band + 1) / (float) (SpectrumScope::numBands - 1), 1.0f);
    return lowestBandHz * std::pow (bandSpanRatio, exponent);
}

float bandPeakDecibels (const float* magnitudes, float lowHz, float highHz, float binWidthHz)
{
    // Computed once: 20 * log10(2048) is about 66.2 dB, removing the transform's gain.
    static const float normalisationDb = juce::Decibels::gainToDecibels ((float) SpectrumScope::fftSize);
    constexpr float lastBin = (float) (SpectrumScope::numBins - 1);

    // Clamp in float before truncating, so extreme ratios never overflow the int.
    const int firstBin = (int) juce::jlimit (0.0f, lastBin, lowHz / binWidthHz);
    // endBin is never below firstBin, so a band narrower than one bin still reads one bin, e.g. at
    // 48 kHz the bins are 23.4 Hz wide and band 0 reads bin 1.
    const int endBin = (int) juce::jlimit ((float) firstBin, lastBin, highHz / binWidthHz);

    float peak = 0.0f;

    for (int k = firstBin; k <= endBin; ++k)
        peak = juce::jmax (peak, magnitudes[k]);

    // A zero peak, or one under -100 dB, reports silence rather than minus infinity.
    const float peakDb = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), silenceDb) : silenceDb;
    return peakDb - normalisationDb;
}

float scopeLevelToUnit (float decibels)
{
    // e.g. -57 dB gives 33 / 66 = 0.5, and 0.5^0.8 is about 0.57.
    const float unit = (decibels + 90.0f) / 66.0f;
    // Written so that a NaN falls to the baseline.
    const float clamped = unit > 0.0f ? (unit < 1.0f ? unit : 1.0f) : 0.0f;
    return std::pow (clamped, 0.8f);
}

void smoothTowards (float& level, float target)
{
    // Rises 55% of the gap per call and falls 12%, e.g. from 0 towards 1 the first step gives
    // 0.55.
    level += (target - level) * (target > level ? 0.55f : 0.12f);
}

SpectrumScope::SpectrumScope() = default;
SpectrumScope::~SpectrumScope() = default;

void SpectrumScope::computeScopeBands (const float* preMagnitudes, const float* postMagnitudes,
                                       double sampleRate, float chugTarget)
{
    // Also rejects NaN; the levels stay as they were and nothing repaints.
    if (! (sampleRate > 0.0))
        return;

    const float binWidth = (float) sampleRate / (float) fftSize;

    for (int i = 0; i < numBands; ++i)
    {
        const float lo = scopeBandLowerEdge (i);
        const float hi = scopeBandUpperEdge (i);
        const float preDb = bandPeakDecibels (preMagnitudes, lo, hi, binWidth);
        const float postDb = bandPeakDecibels (postMagnitudes, lo, hi, binWidth);
        // e.g. pre -40 dB and post -50 dB are shown as -40 + 2.4 * -10 = -64 dB.
        const float shownPostDb = preDb + exaggeration * (postDb - preDb);

        smoothTowards (postLevels[(size_t) i], scopeLevelToUnit (shownPostDb));
        smoothTowards (preLevels[(size_t) i], scopeLevelToUnit (preDb));
    }

    // Eased the same way, with a rise of 50% and a fall of 15% of the gap per call.
    chugActivity += (chugTarget - chugActivity) * (chugTarget > chugActivity ? 0.5f : 0.15f);

    repaint();
}

void SpectrumScope::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Leaves a 9-pixel margin left and right and 7 pixels top and bottom; tiny sizes clamp to
    // zero.
    const float plotWidth = juce::jmax (w - 18.0f, 0.0f);
    const float plotHeight = juce::jmax (h - 14.0f, 0.0f);
    const float baseline = plotTop + plotHeight;
    const float step = plotWidth / (float) (numBands - 1);
    const float centreX = plotLeft + plotWidth / 2.0f;

    drawCornerBrackets (g, w, h);

    if (chugActivity > 0.001f)
    {
        // The glow reaches from 30% of the plot height at low activity to the full height at 1.
        const float glowTop = baseline - (0.3f + 0.7f * chugActivity) * plotHeight;
        g.setGradientFill (juce::ColourGradient (accentWithAlpha (chugActivity * 0.28f), centreX, baseline,
                                                 accentColour.withAlpha (0.0f), centreX, glowTop, false));
        g.fillRect (juce::Rectangle<float> (plotLeft, glowTop, plotWidth, juce::jmax (baseline - glowTop, 0.0f)));
    }

    juce::Path postCurve;
    addBandPoints (postCurve, true, postLevels, step, baseline, plotHeight);

    juce::Path postArea;
    // Starts at the bottom-left corner and ends at the bottom-right, so the closed shape fills
    // everything under the post curve.
    postArea.startNewSubPath (plotLeft, baseline);
    addBandPoints (postArea, false, postLevels, step, baseline, plotHeight);
    postArea.lineTo (plotLeft + plotWidth, baseline);
    postArea.closeSubPath();

    g.setGradientFill (juce::ColourGradient (colourFromBytes (150, 8, 8, 0.85f), 0.0f, baseline,
                                             colourFromBytes (255, 46, 46, 0.92f), 0.0f, plotTop, false));
    g.fillPath (postArea);

    const juce::PathStrokeType thinStroke (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colourFromBytes (255, 90, 90, 0.95f));
    g.strokePath (postCurve, thinStroke);

    // The pre curve is drawn last, so it stays visible above the post fill.
    juce::Path preCurve;
    addBandPoints (preCurve, true, preLevels, step, baseline, plotHeight);
    g.setColour (colourFromBytes (0, 0, 0, 0.45f));
    g.strokePath (preCurve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colourFromBytes (236, 240, 245, 0.78f));
    g.strokePath (preCurve, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (accentWithAlpha (0.28f));
    g.fillRect (juce::Rectangle<float> (plotLeft, baseline, plotWidth, 1.2f));
}
} // namespace korvalin

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace korvalin
{
/** Pre/post spectrum display of the BALANCE bar: 160 log bands from 30 Hz to 18 kHz,
    with the post curve's difference from the pre curve drawn 2.4 times larger and a
    red glow while the Chug band cuts. */
class SpectrumScope : public juce::Component
{
public:
    static constexpr int numBands = 160;
    static constexpr int fftSize = 2048;
    static constexpr int numBins = fftSize / 2 + 1;

    SpectrumScope();
    ~SpectrumScope() override;

    /** Turns the magnitudes of a 2048-point frequency-only transform of the latest pre and
        post blocks into smoothed display levels and repaints. chugTarget is 0..1. */
    void computeScopeBands (const float* preMagnitudes, const float* postMagnitudes,
                            double sampleRate, float chugTarget);

    const std::array<float, numBands>& getPostLevels() const noexcept { return postLevels; }
    const std::array<float, numBands>& getPreLevels() const noexcept { return preLevels; }
    float getChugActivity() const noexcept { return chugActivity; }

    void paint (juce::Graphics& g) override;

private:
    std::array<float, numBands> postLevels {};
    std::array<float, numBands> preLevels {};
    float chugActivity = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumScope)
};

// The analysis steps, exposed for the scope's tests.

/** Lower edge of band i in Hz: 30 * 600^(i / 159). */
float scopeBandLowerEdge (int band);
/** Upper edge of band i in Hz: the next band's lower edge, capped at 18 kHz. */
float scopeBandUpperEdge (int band);

/** Peak of the bins covering lo..hi Hz, in dB relative to the transform's gain of 2048. */
float bandPeakDecibels (const float* magnitudes, float lowHz, float highHz, float binWidthHz);

/** -90 dB .. -24 dB onto a display height 0..1, with a 0.8 curve. */
float scopeLevelToUnit (float decibels);

/** Fast rise, slow fall. */
void smoothTowards (float& level, float target);
} // namespace korvalin

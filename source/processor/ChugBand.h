#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace korvalin
{
/** Peak follower with attack, hold and release, in linear amplitude. */
class EnvelopeFollower
{
public:
    void reset (double rate);
    void setAttackMs (float ms);
    void setReleaseMs (float ms);
    void setHoldMs (float ms);
    float process (float sample);

    float getEnvelope() const noexcept { return envelope; }

private:
    double sampleRate = 44100.0;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float envelope = 0.0f;
    int holdSamples = 0;
    int holdCounter = 0;
};

/** The dynamic cutting band of the Chug module: a peaking biquad whose gain follows the band's level. */
class ChugBand
{
public:
    ChugBand();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void setDetectorQ (float newQ);
    void setEnabled (bool on);
    void setParameters (float newFrequencyHz, float newRangeDb, float newQ, float newThresholdDb,
                        float attackMs, float releaseMs, float holdMs, float newRatio);
    void process (juce::dsp::AudioBlock<float> block);

    std::atomic<float> gainDb { 0.0f };

    /** Direct-form-I history of one biquad on one channel. */
    struct BiquadHistory
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

private:
    /** Normalised coefficients (a0 = 1) of a direct-form-I biquad. */
    struct Biquad
    {
        float b0, b1, b2, a1, a2;

        float process (float x, BiquadHistory& h) const noexcept
        {
            const auto y = b0 * x + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2;
            h.x2 = h.x1;
            h.x1 = x;
            h.y2 = h.y1;
            h.y1 = y;
            return y;
        }
    };

    float targetGainDb (float levelDb) const noexcept;
    void clearNonFiniteState() noexcept;

    std::array<BiquadHistory, 2> peakState {};
    std::array<BiquadHistory, 2> detectorState {};
    std::array<EnvelopeFollower, 2> followers {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainSmoother;
    float thresholdDb = -18.0f;
    float rangeDb = -6.0f;
    float ratio = 0.0f;
    float frequencyHz = 80.0f;
    float q = 1.0f;
    float detectorQ = 0.0f;
    bool enabled = true;
    double sampleRate = 44100.0;
};
} // namespace korvalin

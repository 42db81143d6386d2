/*
 * Implements the Chug band, a peaking biquad cut whose gain follows the level in its own frequency
 * region. For each sample, an optional band-pass detector filters the first two channels and two
 * envelope followers track them. The average of the two envelopes, in dB, is mapped by threshold,
 * ratio and range to a target cut; a linear smoother ramps the gain, and the peaking coefficients
 * are rebuilt from it before filtering. prepare sets the rate and clears the histories, the
 * followers and the smoother. The follower time constants use the rate of their last reset, so
 * setParameters must come after prepare to pick up a new rate.
 */
#include "ChugBand.h"

#include <cmath>
#include <limits>

namespace korvalin
{
namespace
{
// JUCE 8 and later restart a linear ramp only when the new target is not approximately
// equal to the current one (absolute tolerance: smallest normal float, relative: epsilon);
// JUCE 7 compares exactly. This keeps the newer ramp behaviour on either version.
bool sameRampTarget (float a, float b) noexcept
{
    // Non-finite values compare exactly, so an infinity matches only the same infinity and NaN
    // never matches.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

bool isFinite (const ChugBand::BiquadHistory& h) noexcept
{
    return std::isfinite (h.x1) && std::isfinite (h.x2) && std::isfinite (h.y1) && std::isfinite (h.y2);
}

float timeConstantCoefficient (float ms, double rate) noexcept
{
    // A zero, negative or NaN time gives 0, which makes the envelope jump straight to the input on
    // attack or drop to zero at once on release.
    if (! (ms > 0.0f))
        return 0.0f;

    const auto samples = static_cast<float> (static_cast<double> (ms) * rate / 1000.0);
    // One-pole coefficient: 12 ms at 48000 Hz is 576 samples, which gives exp(-1/576) ≈ 0.99827.
    return std::exp (-1.0f / samples);
}
} // namespace

//==============================================================================
void EnvelopeFollower::reset (double rate)
{
    sampleRate = rate;
    envelope = 0.0f;
    holdCounter = 0;
}

void EnvelopeFollower::setAttackMs (float ms) { attackCoeff = timeConstantCoefficient (ms, sampleRate); }

void EnvelopeFollower::setReleaseMs (float ms) { releaseCoeff = timeConstantCoefficient (ms, sampleRate); }

void EnvelopeFollower::setHoldMs (float ms)
{
    // Truncated to whole samples; 0 ms gives no hold, so release starts on the first sample that
    // does not rise.
    holdSamples = static_cast<int> (static_cast<double> (ms) * sampleRate / 1000.0);
}

float EnvelopeFollower::process (float sample)
{
    const auto x = std::abs (sample);

    if (x > envelope)
    {
        envelope = (1.0f - attackCoeff) * x + attackCoeff * envelope;
        // Each rise restarts the full hold.
        holdCounter = holdSamples;
    }
    else if (holdCounter > 0)
    {
        --holdCounter;
    }
    else
    {
        // The release falls towards silence, not towards the input.
        envelope *= releaseCoeff;
    }

    return envelope;
}

//==============================================================================
ChugBand::ChugBand()
{
    for (auto& follower : followers)
        follower.reset (sampleRate);
}

void ChugBand::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    peakState = {};
    detectorState = {};

    for (auto& follower : followers)
        follower.reset (sampleRate);

    // The cut gain glides linearly over 40 ms to each new target.
    gainSmoother.reset (sampleRate, 0.04);
    gainSmoother.setCurrentAndTargetValue (0.0f);
}

void ChugBand::setDetectorQ (float newQ)
{
    // A negative Q counts as 0, which switches the detector off.
    const auto clamped = std::max (newQ, 0.0f);

    // Switching the detector in or out must not replay a stale history.
    if ((clamped > 0.0f) != (detectorQ > 0.0f))
        detectorState = {};

    detectorQ = clamped;
}

void ChugBand::setEnabled (bool on) { enabled = on; }

void ChugBand::setParameters (float newFrequencyHz, float newRangeDb, float newQ, float newThresholdDb,
                              float attackMs, float releaseMs, float holdMs, float newRatio)
{
    frequencyHz = newFrequencyHz;
    rangeDb = newRangeDb;
    q = newQ;
    thresholdDb = newThresholdDb;
    ratio = newRatio;

    // This runs every block, so the time constants are recomputed from the follower's current rate
    // each time.
    for (auto& follower : followers)
    {
        follower.setAttackMs (attackMs);
        follower.setReleaseMs (releaseMs);
        follower.setHoldMs (holdMs);
    }
}

float ChugBand::targetGainDb (float levelDb) const noexcept
{
    const auto over = levelDb - thresholdDb;

    if (! (over > 0.0f))
        return 0.0f;

    // The cut is (1 - 1/ratio) x overshoot, capped at |range| and signed like range: threshold
    // -24, level -12, ratio 4 and range -18 give -9 dB.
    if (ratio > 1.0f)
        return std::copysign (std::min ((1.0f - 1.0f / ratio) * over, std::abs (rangeDb)), rangeDb);

    // Otherwise the cut grows linearly to the full range over 12 dB above the threshold, so 6 dB
    // over gives half the range.
    return std::min (over / 12.0f, 1.0f) * rangeDb;
}

void ChugBand::process (juce::dsp::AudioBlock<float> block)
{
    if (! enabled || block.getNumChannels() == 0)
    {
        gainDb.store (0.0f);
        return;
    }

    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();
    const bool stereo = numChannels > 1;
    float* left = block.getChannelPointer (0);
    float* right = stereo ? block.getChannelPointer (1) : nullptr;

    // w0 is in radians per sample: 200 Hz at 48000 Hz gives about 0.0262.
    const auto w0 = frequencyHz * 6.2831855f / static_cast<float> (sampleRate);
    const auto s = std::sin (w0);
    const auto c = std::cos (w0);
    const auto minusTwoC = -2.0f * c;

    const bool useDetector = detectorQ > 0.0f;
    Biquad detector {};

    if (useDetector)
    {
        const auto alphaD = s / (2.0f * detectorQ);
        const auto a0 = 1.0f + alphaD;
        // A band-pass with 0 dB gain at the centre, so the followers hear only the region the cut
        // acts on.
        detector = { alphaD / a0, 0.0f, -alphaD / a0, minusTwoC / a0, (1.0f - alphaD) / a0 };
    }

    const auto alpha = s / (2.0f * q);
    float g = 0.0f;

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto l = left[i];
        auto r = stereo ? right[i] : l;

        if (useDetector)
        {
            l = detector.process (l, detectorState[0]);
            // On a mono block the right path reuses the left value, so both followers see the same
            // signal.
            r = stereo ? detector.process (r, detectorState[1]) : l;
        }

        const auto eR = followers[1].process (r);
        const auto eL = followers[0].process (l);
        // The offset keeps silence at about -120 dB instead of minus infinity.
        const auto levelDb = 20.0f * std::log10 (0.5f * (eL + eR) + 0.000001f);
        const auto target = targetGainDb (levelDb);

        if (! sameRampTarget (target, gainSmoother.getTargetValue()))
            gainSmoother.setTargetValue (target);

        g = gainSmoother.getNextValue();

        // Peaking coefficients are rebuilt every sample from the smoothed gain; A = 10^(g/40), so
        // -9 dB gives A ≈ 0.596.
        const auto A = std::pow (10.0f, g / 40.0f);
        const auto alphaOverA = alpha / A;
        const auto alphaTimesA = alpha * A;
        const auto a0 = 1.0f + alphaOverA;
        const auto cosTerm = minusTwoC / a0;
        const Biquad peak { (1.0f + alphaTimesA) / a0, cosTerm, (1.0f - alphaTimesA) / a0,
                            cosTerm, (1.0f - alphaOverA) / a0 };

        // Filters the original input, not the detector output.
        left[i] = peak.process (left[i], peakState[0]);

        if (stereo)
            right[i] = peak.process (right[i], peakState[1]);
    }

    gainDb.store (g);
    clearNonFiniteState();
}

void ChugBand::clearNonFiniteState() noexcept
{
    // One NaN or infinite input sample would otherwise stay in these recursions for good.
    for (auto* histories : { &peakState, &detectorState })
        for (auto& history : *histories)
            if (! isFinite (history))
                history = {};

    // A follower whose envelope is not finite restarts from zero.
    for (auto& follower : followers)
        if (! std::isfinite (follower.getEnvelope()))
            follower.reset (sampleRate);
}
} // namespace korvalin

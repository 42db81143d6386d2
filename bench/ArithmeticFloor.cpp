/*
 * Runs the per-sample arithmetic of the filter chain on a stereo block, with fixed settings. Each
 * channel goes through four static biquads, then a peaking filter whose cut follows the level in a
 * band around the chug centre, then five more static biquads. The constructor scales the nine
 * coefficient sets from a FilterDesign by their divisor and designs the detector and the peaking
 * filter's fixed terms. process works on local copies of all coefficients and state and writes the
 * state back at the end.
 */
#include "ArithmeticFloor.h"

#include <algorithm>
#include <cmath>

namespace korvalin::bench
{
// rampSteps is 40 ms of samples, e.g. 0.04 × 48000 = 1920, so each change of the cut's target
// glides over that many samples.
ArithmeticFloor::ArithmeticFloor (const FilterDesign& design, double rate, float chugCentreHz, float thresholdDb,
                                  float rangeDb)
    : threshold (thresholdDb), range (rangeDb), rampSteps (static_cast<int> (0.04 * rate))
{
    const CoefficientSet* sets[] { &design.highPass, &design.lowPass, &design.rumble, &design.mud, &design.honk,
                                   &design.bite, &design.harsh, &design.fizz, &design.air };

    for (size_t k = 0; k < filters.size(); ++k)
    {
        const auto& set = *sets[k];
        // Index 3 is the divisor and is not stored, so the kept five are the other coefficients
        // over it and run needs no division.
        const auto a0Inverse = 1.0f / set[3];
        filters[k] = { set[0] * a0Inverse, set[1] * a0Inverse, set[2] * a0Inverse, set[4] * a0Inverse, set[5] * a0Inverse };
    }

    // 6.2831855 is 2π as a float: at 200 Hz and 48 kHz, w0 ≈ 0.0262 rad, shared by the detector
    // and the peaking filter.
    const auto w0 = chugCentreHz * 6.2831855f / static_cast<float> (rate);
    const auto s = std::sin (w0);
    minusTwoC = -2.0f * std::cos (w0);
    // A band-pass with Q 0.8: zero b1 and opposite b0 and b2 pass only the band around the centre
    // to the followers.
    const auto alphaD = s / (2.0f * 0.8f);
    const auto a0 = 1.0f + alphaD;
    detector = { alphaD / a0, 0.0f, -alphaD / a0, minusTwoC / a0, (1.0f - alphaD) / a0 };
    // The peaking filter's alpha uses Q 2; only its gain changes per sample, so alpha and
    // minusTwoC are fixed here.
    alpha = s / (2.0f * 2.0f);
    // One-pole coefficients for 12 ms attack and 80 ms release; at 48 kHz, attack = exp(-1/576) ≈
    // 0.9983.
    attack = std::exp (-1.0f / static_cast<float> (12.0 * rate / 1000.0));
    release = std::exp (-1.0f / static_cast<float> (80.0 * rate / 1000.0));
}

// Transposed direct form II, used for the nine static filters: two state values carry partial sums
// between samples.
float ArithmeticFloor::run (const Coefficients& c, Transposed& s, float x) noexcept
{
    const auto y = x * c.b0 + s.s1;
    s.s1 = x * c.b1 - y * c.a1 + s.s2;
    s.s2 = x * c.b2 - y * c.a2;
    return y;
}

float ArithmeticFloor::run (const Coefficients& c, DirectForm& h, float x) noexcept
{
    const auto y = c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2;
    // Shifts the history: x1 takes x, x2 the old x1, y1 takes y, y2 the old y1; stored samples,
    // not partial sums, meet the coefficients that change each sample.
    h = { x, h.x1, y, h.y1 };
    return y;
}

float ArithmeticFloor::follow (float& envelope, float x, float attackCoeff, float releaseCoeff) noexcept
{
    x = std::abs (x);
    // A rising input is smoothed toward |x| with the attack coefficient; otherwise the envelope
    // only decays by release, whatever x is.
    envelope = x > envelope ? (1.0f - attackCoeff) * x + attackCoeff * envelope : envelope * releaseCoeff;
    return envelope;
}

void ArithmeticFloor::process (float* left, float* right, int numSamples) noexcept
{
    // Everything in locals, so that the compiler keeps it in registers instead of
    // reloading it around every store to the audio.
    const auto c = filters;
    const auto d = detector;
    auto states = filterStates;
    auto detectorHistory = detectorStates;
    auto peakHistory = peakStates;
    auto envelopeL = envelopes[0], envelopeR = envelopes[1];
    auto g = gain, currentTarget = target, currentStep = step;
    auto stepsLeft = countdown;

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i];
        auto r = right[i];

        // Filters 0 to 3 are high pass, low pass, rumble and mud, in the order the constructor
        // stored them.
        for (size_t k = 0; k < 4; ++k)
        {
            l = run (c[k], states[0][k], l);
            r = run (c[k], states[1][k], r);
        }

        // The Chug band: detector, followers, level, ramp, coefficients, peaking biquads.
        const auto eR = follow (envelopeR, run (d, detectorHistory[1], r), attack, release);
        const auto eL = follow (envelopeL, run (d, detectorHistory[0], l), attack, release);
        // Mean envelope in dB above threshold; 0.000001 keeps log10 off zero, so silence reads
        // near -120 dB.
        const auto over = 20.0f * std::log10 (0.5f * (eL + eR) + 0.000001f) - threshold;
        // Cut is 0.75 dB per dB over, capped at -range: with threshold -48 and range -18, a level
        // of -36 gives over 12 and a target of -9 dB; over 30 gives 22.5, capped to -18.
        const auto newTarget = over > 0.0f ? -std::min (0.75f * over, -range) : 0.0f;

        if (newTarget != currentTarget)
        {
            currentTarget = newTarget;
            stepsLeft = rampSteps;
            // Each new target restarts the ramp from the present gain, so the cut never jumps.
            currentStep = (currentTarget - g) / static_cast<float> (stepsLeft);
        }

        if (stepsLeft > 0)
        {
            --stepsLeft;
            // The last step sets the target exactly, so rounding in the summed steps leaves no
            // residue.
            g = stepsLeft > 0 ? g + currentStep : currentTarget;
        }

        // Peaking amplitude from the dB gain: g = -9 gives A ≈ 0.596.
        const auto A = std::pow (10.0f, g / 40.0f);
        const auto alphaOverA = alpha / A;
        const auto a0 = 1.0f + alphaOverA;
        const auto cosTerm = minusTwoC / a0;
        // b1 and a1 share cosTerm; b0 and b2 use alpha·A, a2 uses alpha/A, so A = 1 makes
        // numerator and denominator equal and the filter flat.
        const Coefficients peak { (1.0f + alpha * A) / a0, cosTerm, (1.0f - alpha * A) / a0, cosTerm,
                                  (1.0f - alphaOverA) / a0 };
        l = run (peak, peakHistory[0], l);
        r = run (peak, peakHistory[1], r);

        // Filters 4 to 8 (honk, bite, harsh, fizz, air) follow the Chug band.
        for (size_t k = 4; k < 9; ++k)
        {
            l = run (c[k], states[0][k], l);
            r = run (c[k], states[1][k], r);
        }

        left[i] = l;
        right[i] = r;
    }

    // Writing back lets the next call continue filters, envelopes and ramp where this block
    // stopped.
    filterStates = states;
    detectorStates = detectorHistory;
    peakStates = peakHistory;
    envelopes = { envelopeL, envelopeR };
    gain = g;
    target = currentTarget;
    step = currentStep;
    countdown = stepsLeft;
}
} // namespace korvalin::bench

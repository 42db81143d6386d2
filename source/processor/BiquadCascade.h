#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace korvalin
{
/** History of one transposed-direct-form-II biquad on one channel, kept the way JUCE's IIR filter keeps it. */
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;
};

/** Histories of the chain's nine static filters on one channel, in chain order. */
using ChainHistories = std::array<BiquadState, 9>;

/** One biquad of a cascade: its normalised coefficients (b0, b1, b2, a1, a2, as JUCE stores them)
    and the history it runs with. */
struct CascadeStage
{
    const float* coefficients = nullptr;
    BiquadState* state = nullptr;
};

/** Runs N biquads in series over one channel in place.

    The arithmetic per filter and sample is exactly that of JUCE's IIR filter, and the
    histories are snapped to zero at the end the way it does at the end of every call.
    Running all N filters per sample in one pass lets their recursions overlap instead of
    each filter waiting out its own feedback latency for the whole block.

    Histories that end up infinite (overflow, infinite input) are reset too, so that a
    single bad sample cannot keep the filter silent or NaN for good.
*/
template <size_t N>
void processCascade (const std::array<CascadeStage, N>& stages, float* samples, size_t numSamples) noexcept
{
    if constexpr (N == 0)
    {
        (void) stages;
        (void) samples;
        (void) numSamples;
    }
    else
    {
        float b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];

        for (size_t k = 0; k < N; ++k)
        {
            const auto* c = stages[k].coefficients;
            b0[k] = c[0];
            b1[k] = c[1];
            b2[k] = c[2];
            a1[k] = c[3];
            a2[k] = c[4];
            s1[k] = stages[k].state->s1;
            s2[k] = stages[k].state->s2;
        }

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto x = samples[i];

            for (size_t k = 0; k < N; ++k)
            {
                const auto y = (x * b0[k]) + s1[k];
                s1[k] = (x * b1[k]) - (y * a1[k]) + s2[k];
                s2[k] = (x * b2[k]) - (y * a2[k]);
                x = y;
            }

            samples[i] = x;
        }

        // Tiny values go to zero as in JUCE's filter (which also catches NaN); infinities too.
        const auto settle = [] (float v) { return std::abs (v) > 1.0e-8f && std::abs (v) <= 3.4028235e38f ? v : 0.0f; };

        for (size_t k = 0; k < N; ++k)
        {
            stages[k].state->s1 = settle (s1[k]);
            stages[k].state->s2 = settle (s2[k]);
        }
    }
}
} // namespace korvalin

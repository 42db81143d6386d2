#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define KORVALIN_STEREO_CASCADE 1
#else
 #define KORVALIN_STEREO_CASCADE 0
#endif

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

/** What JUCE's filter does to its histories at the end of every call: tiny values go to zero
    (which also catches NaN). Infinities go to zero too, so that one bad sample cannot keep
    a filter silent or NaN for good. */
inline float settleHistory (float v) noexcept
{
    return std::abs (v) > 1.0e-8f && std::abs (v) <= 3.4028235e38f ? v : 0.0f;
}

/** Runs N biquads in series over one channel in place.

    The arithmetic per filter and sample is exactly that of JUCE's IIR filter, and the
    histories are snapped to zero at the end the way it does at the end of every call.
    Running all N filters per sample in one pass lets their recursions overlap instead of
    each filter waiting out its own feedback latency for the whole block.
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

        for (size_t k = 0; k < N; ++k)
        {
            stages[k].state->s1 = settleHistory (s1[k]);
            stages[k].state->s2 = settleHistory (s2[k]);
        }
    }
}

#if KORVALIN_STEREO_CASCADE
/** processCascade for two channels at once, one per vector lane: the same operations in the
    same order on each lane, so each channel gets exactly what processCascade would give it. */
template <size_t N>
void processStereoCascade (const std::array<CascadeStage, N>& leftStages, const std::array<CascadeStage, N>& rightStages,
                           float* left, float* right, size_t numSamples) noexcept
{
    if constexpr (N == 0)
    {
        (void) leftStages;
        (void) rightStages;
        (void) left;
        (void) right;
        (void) numSamples;
    }
    else
    {
        __m128 b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];

        for (size_t k = 0; k < N; ++k)
        {
            const auto* c = leftStages[k].coefficients;
            b0[k] = _mm_set1_ps (c[0]);
            b1[k] = _mm_set1_ps (c[1]);
            b2[k] = _mm_set1_ps (c[2]);
            a1[k] = _mm_set1_ps (c[3]);
            a2[k] = _mm_set1_ps (c[4]);
            s1[k] = _mm_setr_ps (leftStages[k].state->s1, rightStages[k].state->s1, 0.0f, 0.0f);
            s2[k] = _mm_setr_ps (leftStages[k].state->s2, rightStages[k].state->s2, 0.0f, 0.0f);
        }

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));

            for (size_t k = 0; k < N; ++k)
            {
                const auto y = _mm_add_ps (_mm_mul_ps (x, b0[k]), s1[k]);
                s1[k] = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (x, b1[k]), _mm_mul_ps (y, a1[k])), s2[k]);
                s2[k] = _mm_sub_ps (_mm_mul_ps (x, b2[k]), _mm_mul_ps (y, a2[k]));
                x = y;
            }

            _mm_store_ss (left + i, x);
            _mm_store_ss (right + i, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        for (size_t k = 0; k < N; ++k)
        {
            alignas (16) float first[4], second[4];
            _mm_store_ps (first, s1[k]);
            _mm_store_ps (second, s2[k]);
            leftStages[k].state->s1 = settleHistory (first[0]);
            leftStages[k].state->s2 = settleHistory (second[0]);
            rightStages[k].state->s1 = settleHistory (first[1]);
            rightStages[k].state->s2 = settleHistory (second[1]);
        }
    }
}
#endif
} // namespace korvalin

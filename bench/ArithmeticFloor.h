#pragma once

#include "processor/FilterDesign.h"

#include <array>

namespace korvalin::bench
{
/** The chain's per-sample arithmetic and nothing else: the nine static biquads on each
    channel and the Chug band's detector, followers, level, ramp, coefficients and peaking
    biquads, in one plain loop over a stereo block with fixed settings. It reads no
    parameters, designs nothing per block, measures nothing and feeds no scope, so it is
    the floor that processBlock can approach but not pass. */
class ArithmeticFloor
{
public:
    ArithmeticFloor (const FilterDesign& design, double rate, float chugCentreHz, float thresholdDb, float rangeDb);

    void process (float* left, float* right, int numSamples) noexcept;

private:
    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };

    struct Transposed
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    struct DirectForm
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    static float run (const Coefficients& c, Transposed& s, float x) noexcept;
    static float run (const Coefficients& c, DirectForm& h, float x) noexcept;
    static float follow (float& envelope, float x, float attack, float release) noexcept;

    std::array<Coefficients, 9> filters {};
    std::array<std::array<Transposed, 9>, 2> filterStates {};
    Coefficients detector {};
    std::array<DirectForm, 2> detectorStates {}, peakStates {};
    float attack = 0.0f, release = 0.0f;
    std::array<float, 2> envelopes {};
    float alpha = 0.0f, minusTwoC = 0.0f, threshold = 0.0f, range = 0.0f;
    float gain = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, rampSteps = 0;
};
} // namespace korvalin::bench

/*
 * Turns plain parameter values into coefficient sets, in b0, b1, b2, a0, a1, a2 order, for the
 * nine static filters. The high- and low-pass sets come from a prewarped bilinear transform at Q
 * 0.707, and the peaking cuts and the air band come from JUCE's peak design. tiltToFrequency maps
 * a -100..100 tilt onto a band's three anchor frequencies, and each filter frequency is held below
 * 0.49 x the rate.
 */
#include "FilterDesign.h"

#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace korvalin
{
namespace
{
constexpr float pi = 3.1415927f;

// The reciprocal of Q = 0.707 as a float; deliberately not the square root of two.
constexpr float inverseQ = 1.4144272f;

CoefficientSet highPassSet (float frequency, float fs)
{
    // k = tan(pi f / fs): 60 Hz at 48000 Hz gives k ≈ 0.00393. The set is already divided by a0,
    // so index 3 holds 1.
    const auto k = std::tan (frequency * pi / fs);
    const auto c = 1.0f / (1.0f + inverseQ * k + k * k);
    return { c, -2.0f * c, c, 1.0f, 2.0f * c * (k * k - 1.0f), c * (1.0f - inverseQ * k + k * k) };
}

CoefficientSet lowPassSet (float frequency, float fs)
{
    // The low-pass uses n = 1 / tan(pi f / fs), mirroring the high-pass k.
    const auto n = 1.0f / std::tan (frequency * pi / fs);
    const auto c = 1.0f / (1.0f + inverseQ * n + n * n);
    return { c, 2.0f * c, c, 1.0f, 2.0f * c * (1.0f - n * n), c * (1.0f - inverseQ * n + n * n) };
}

CoefficientSet peakSet (double rate, float frequency, float q, float gainDb)
{
    return juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (rate, frequency, q,
                                                                     juce::Decibels::decibelsToGain (gainDb));
}

CoefficientSet tameSet (const TameBand& band, float amount, float tilt, double rate, float ceiling)
{
    // Amount 0..100 gives a cut of 0 to -12 dB: 50 gives -6 dB and 0 gives a flat filter.
    const auto cutDb = -(std::clamp (amount, 0.0f, 100.0f) * 12.0f / 100.0f);
    const auto frequency = std::min (ceiling, tiltToFrequency (tilt, band.lowHz, band.midHz, band.highHz));
    return peakSet (rate, frequency, band.q, cutDb);
}
} // namespace

float tiltToFrequency (float tilt, float lowHz, float midHz, float highHz)
{
    const auto t = std::clamp (tilt, -100.0f, 100.0f);

    // Each half of the tilt range divides its frequency interval into equal ratios.
    if (t < 0.0f)
    {
        // Example: tilt -50 gives u = 0.5, the geometric mean of low and mid; with 100 and 200 Hz
        // that is about 141 Hz.
        const auto u = std::clamp ((t + 100.0f) / 100.0f, 0.0f, 1.0f);
        return std::exp (std::log (lowHz) + u * (std::log (midHz) - std::log (lowHz)));
    }

    const auto u = std::clamp (t / 100.0f, 0.0f, 1.0f);
    return std::exp (std::log (midHz) + u * (std::log (highHz) - std::log (midHz)));
}

FilterDesign designFilters (const FilterSettings& settings, double rate)
{
    const auto fs = static_cast<float> (rate);
    // At 44100 Hz the ceiling is about 21609 Hz; at 16000 Hz it is 7840 Hz and clips air's 10 kHz.
    const auto ceiling = static_cast<float> (0.49 * rate);

    FilterDesign design;
    design.highPass = highPassSet (std::min (ceiling, settings.highPassHz), fs);
    design.lowPass = lowPassSet (std::min (ceiling, settings.lowPassHz), fs);
    design.rumble = tameSet (tameBands::rumble, settings.rumbleAmount, settings.rumbleTilt, rate, ceiling);
    design.mud = tameSet (tameBands::mud, settings.mudAmount, settings.mudTilt, rate, ceiling);
    design.honk = tameSet (tameBands::honk, settings.honkAmount, settings.honkTilt, rate, ceiling);
    design.bite = tameSet (tameBands::bite, settings.biteAmount, settings.biteTilt, rate, ceiling);
    design.harsh = tameSet (tameBands::harsh, settings.harshAmount, settings.harshTilt, rate, ceiling);
    design.fizz = tameSet (tameBands::fizz, settings.fizzAmount, settings.fizzTilt, rate, ceiling);

    // Air -100..100 maps to -12..+12 dB at a fixed 10 kHz with Q 1.
    const auto airDb = std::clamp (settings.air, -100.0f, 100.0f) * 12.0f / 100.0f;
    design.air = peakSet (rate, std::min (ceiling, 10000.0f), 1.0f, airDb);
    return design;
}
} // namespace korvalin

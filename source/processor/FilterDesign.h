#pragma once

#include <array>

namespace korvalin
{
/** Six biquad values in the order b0, b1, b2, a0, a1, a2, before normalisation by a0. */
using CoefficientSet = std::array<float, 6>;

/** The plain parameter values the nine static filters are designed from. */
struct FilterSettings
{
    float highPassHz = 60.0f;
    float lowPassHz = 12000.0f;
    float rumbleAmount = 0.0f, rumbleTilt = 0.0f;
    float mudAmount = 0.0f, mudTilt = 0.0f;
    float honkAmount = 0.0f, honkTilt = 0.0f;
    float biteAmount = 0.0f, biteTilt = 0.0f;
    float harshAmount = 0.0f, harshTilt = 0.0f;
    float fizzAmount = 0.0f, fizzTilt = 0.0f;
    float air = 0.0f;
};

/** Coefficient sets of the nine static filters, one per filter of the chain. */
struct FilterDesign
{
    CoefficientSet highPass, lowPass, rumble, mud, honk, bite, harsh, fizz, air;
};

/** A cutting Tame band: its three tilt anchors and its Q. */
struct TameBand
{
    float lowHz, midHz, highHz, q;
};

namespace tameBands
{
inline constexpr TameBand rumble { 60.0f, 120.0f, 180.0f, 2.0f };
inline constexpr TameBand mud { 200.0f, 380.0f, 500.0f, 2.0f };
inline constexpr TameBand honk { 650.0f, 900.0f, 1200.0f, 2.0f };
inline constexpr TameBand bite { 1500.0f, 2000.0f, 2600.0f, 2.0f };
inline constexpr TameBand harsh { 2800.0f, 3500.0f, 4300.0f, 2.0f };
inline constexpr TameBand fizz { 4500.0f, 6000.0f, 7500.0f, 20.0f };
} // namespace tameBands

/** Designs all nine filters for a sample rate; every frequency is held below 0.49 x the rate. */
FilterDesign designFilters (const FilterSettings& settings, double rate);
} // namespace korvalin

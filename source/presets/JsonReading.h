#pragma once

#include <juce_core/juce_core.h>

namespace korvalin
{
/** JUCE 7.0.5's JSON reader gathers a number's integer digits in a 64-bit int
    and its exponent digits in an int, without a bound: a longer digit run (a
    hand-edited presets file) overflows, which is undefined behaviour and in
    practice a wrapped, wrong value. This rewrites every number whose integer
    part has more than 18 significant digits, or whose exponent has more than
    6, as the same value in a short exponent form (18 significant digits at
    most, the exponent held to +-99999: still infinite or zero after reading).
    Other text, strings included, is left as it is. JUCE's plain number reader
    (String::getDoubleValue) has the same exponent fault, so a bare number
    text goes through here too. */
juce::String withLongNumbersShortened (const juce::String& json);

/** JSON text from outside the plug-in (the user presets file, a slot text in
    a saved project): undefined when it nests too deeply or does not parse. */
juce::var parseJsonFromOutside (const juce::String& text);
} // namespace korvalin

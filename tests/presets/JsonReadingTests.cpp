/*
 * Tests the JSON reading step, which shortens overlong digit runs in numbers before parsing.
 * Integers past 18 significant digits become an exponent form, exponents past five digits are
 * clamped, and text inside either kind of quoted string is left as written. The second test parses
 * such text and checks the values: huge magnitudes become infinities, tiny ones zero, and broken
 * or 100-deep input gives a void var. The fixture test puts huge values in the presets file and
 * expects loading to limit them to each parameter's range end.
 */
#include "PresetTestSupport.h"

#include "presets/JsonReading.h"

#include <cmath>

namespace korvalin::test
{
namespace
{
using JsonReadingFileTests = PresetFixture;

// The mantissa keeps the first 18 significant digits and drops the rest without rounding:
// 12345678901234567890 keeps 123456789012345678 and drops 90, giving 1.23456789012345678e19, where
// 19 counts the places after the first digit. Leading zeros are not significant, so
// 000000000000000000001 is short enough to stay.
TEST (JsonReading, LongDigitRunsAreShortenedToTheSameValue)
{
    struct Case
    {
        const char* label;
        juce::String json, shortened;
    };

    // Exponents are clamped to 99999 with their sign, and the mantissa is normalised first, so
    // 0.00125e1000000000 becomes 1.25e99999. Such a value still overflows or underflows a double,
    // so the parsed value is unchanged. A zero mantissa is written as plain 0.
    const Case cases[] = {
        { "20-digit integer", "[12345678901234567890]", "[1.23456789012345678e19]" },
        { "negative, with a fraction", "[-99999999999999999999.5]", "[-9.99999999999999999e19]" },
        { "leading zeros do not count", "[000000000000000000001]", "[000000000000000000001]" },
        { "18 digits fit", "[123456789012345678]", "[123456789012345678]" },
        { "long exponent", "[5e99999999999]", "[5e99999]" },
        { "long negative exponent", "[2.5E-00000099999999999]", "[2.5e-99999]" },
        { "long exponent on a fraction", "[0.00125e1000000000]", "[1.25e99999]" },
        { "zero with a long exponent", "[0.0e1234567890]", "[0]" },
        { "short exponent stays", "[1.5e-7, 3E+2]", "[1.5e-7, 3E+2]" },
        { "digits in strings stay", R"({"12345678901234567890": "99999999999999999999", 'x': '5e99999999999\'9'})",
          R"({"12345678901234567890": "99999999999999999999", 'x': '5e99999999999\'9'})" },
        { "after an escaped quote", R"(["\"", 77777777777777777777])", R"(["\"", 7.77777777777777777e19])" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (withLongNumbersShortened (c.json), c.shortened) << c.label;
}

TEST (JsonReading, ParsedValuesAreTheNumbersWritten)
{
    // The six entries are a 20-digit integer, a 23-digit negative, an overflow of each sign, an
    // underflow, and an 18-digit integer that must stay exact.
    const auto values = parseJsonFromOutside ("[10000000000000000000, -12345678901234567890123, 5e99999999999, -5e99999999999, "
                                              "7e-99999999999, 123456789012345678]");
    ASSERT_TRUE (values.isArray());
    ASSERT_EQ (values.size(), 6);

    EXPECT_DOUBLE_EQ (static_cast<double> (values[0]), 1.0e19);
    EXPECT_DOUBLE_EQ (static_cast<double> (values[1]), -1.2345678901234567890123e22);
    EXPECT_TRUE (std::isinf (static_cast<double> (values[2])) && static_cast<double> (values[2]) > 0);
    EXPECT_TRUE (std::isinf (static_cast<double> (values[3])) && static_cast<double> (values[3]) < 0);
    EXPECT_EQ (static_cast<double> (values[4]), 0.0);
    // Eighteen digits are left as written, so the value reads back as the exact 64-bit integer
    // rather than a rounded double.
    EXPECT_EQ (static_cast<juce::int64> (values[5]), 123456789012345678LL);

    // A run of a million sevens still parses, and it reads as one infinite number.
    const auto millionDigits = parseJsonFromOutside ("[" + juce::String::repeatedString ("7", 1000000) + "]");
    ASSERT_TRUE (millionDigits.isArray());
    EXPECT_TRUE (std::isinf (static_cast<double> (millionDigits[0])));

    // Cut-off text and 100 nested arrays both give a void var, not a partial value.
    EXPECT_TRUE (parseJsonFromOutside ("{\"a\": ").isVoid());
    EXPECT_TRUE (parseJsonFromOutside (juce::String::repeatedString ("[", 100) + juce::String::repeatedString ("]", 100)).isVoid());
}

// The reader would wrap 10^19 into a negative number, and the mix would load at 0 %;
// a value too large for a double is infinite, which is limited like any other.
TEST_F (JsonReadingFileTests, HugeValueInThePresetsFileLoadsAsTheRangeEnd)
{
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-huge-1", "name": "Huge",)"
                                 R"( "parameters": {"EQ_MIX": 10000000000000000000, "EQ_RUMBLE_GAIN": 5e99999999999}}]})");
    auto& presets = manager();
    presets.refreshUserPresets();
    // The live values start away from the range end, so readings of 100 can only come from the
    // load.
    setPlain ("EQ_MIX", 50.0f);
    setPlain ("EQ_RUMBLE_GAIN", 30.0f);

    const auto result = presets.loadPreset ("user-huge-1");

    EXPECT_TRUE (static_cast<bool> (result["ok"]));
    EXPECT_EQ (plain ("EQ_MIX"), 100.0f);
    EXPECT_EQ (plain ("EQ_RUMBLE_GAIN"), 100.0f);
}
} // namespace
} // namespace korvalin::test

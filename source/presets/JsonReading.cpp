#include "JsonReading.h"

#include "NestingDepth.h"

#include <string>

namespace korvalin
{
namespace
{
constexpr int maximumIntegerDigits = 18;  // 10^18 * 10 still fits in an int64
constexpr int maximumExponentDigits = 6;  // far below int overflow
constexpr juce::int64 exponentLimit = 99999;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// A run of digits in the text, as a range: a file can hold millions of them,
// so nothing is copied until a number is rewritten.
struct DigitRun
{
    const char* start = nullptr;
    const char* end = nullptr;

    int length() const noexcept { return (int) (end - start); }
    int leadingZeros() const noexcept
    {
        auto p = start;

        while (p != end && *p == '0')
            ++p;

        return (int) (p - start);
    }
    int significantLength() const noexcept { return length() - leadingZeros(); }
};

// One number token as JUCE's reader takes it: digits, an optional fraction,
// an optional exponent. The sign before it is not part of the token.
struct NumberToken
{
    DigitRun integer, fraction, exponent;
    bool exponentIsNegative = false;

    bool overflowsJuceReader() const noexcept
    {
        return integer.significantLength() > maximumIntegerDigits
            || exponent.significantLength() > maximumExponentDigits;
    }

    juce::int64 exponentValue() const noexcept
    {
        juce::int64 value = 0;

        for (auto p = exponent.start; p != exponent.end; ++p)
            value = juce::jmin (value * 10 + (*p - '0'), (juce::int64) 1000000000);

        return exponentIsNegative ? -value : value;
    }

    // d.ddd...e+-x, with the point moved behind the first significant digit.
    std::string shortForm() const
    {
        std::string significant;
        juce::int64 shift = 0;

        auto append = [&significant] (const char* from, const char* to)
        {
            for (auto p = from; p != to && significant.size() < (size_t) maximumIntegerDigits; ++p)
                significant += *p;
        };

        if (integer.significantLength() > 0)
        {
            append (integer.start + integer.leadingZeros(), integer.end);
            append (fraction.start, fraction.end);
            shift = integer.significantLength() - 1;
        }
        else
        {
            const auto zeros = fraction.leadingZeros();

            if (zeros == fraction.length())
                return "0";

            append (fraction.start + zeros, fraction.end);
            shift = -(juce::int64) zeros - 1;
        }

        const auto exponentOut = juce::jlimit (-exponentLimit, exponentLimit, exponentValue() + shift);
        auto text = significant.substr (0, 1);

        if (significant.size() > 1)
            text += "." + significant.substr (1);

        return text + "e" + std::to_string (exponentOut);
    }
};

DigitRun readDigits (const char*& p) noexcept
{
    DigitRun run { p, p };

    while (isDigit ((juce::juce_wchar) *p))
        ++p;

    run.end = p;
    return run;
}

NumberToken readNumber (const char*& p) noexcept
{
    NumberToken token;
    token.integer = readDigits (p);

    if (*p == '.')
        token.fraction = readDigits (++p);

    if (*p == 'e' || *p == 'E')
    {
        auto afterE = p + 1;
        const auto sign = *afterE;

        if (sign == '-' || sign == '+')
            ++afterE;

        if (isDigit ((juce::juce_wchar) *afterE))
        {
            token.exponentIsNegative = sign == '-';
            p = afterE;
            token.exponent = readDigits (p);
        }
    }

    return token;
}
} // namespace

juce::String withLongNumbersShortened (const juce::String& json)
{
    // Byte by byte: every character that matters here is ASCII, and bytes of
    // a multi-byte sequence are never quotes, backslashes or digits.
    const auto* const text = json.toRawUTF8();
    juce::MemoryOutputStream result;
    auto copiedUpTo = text;
    char quote = 0;

    for (auto p = text; *p != 0;)
    {
        if (quote == 0 && isDigit ((juce::juce_wchar) *p))
        {
            const auto tokenStart = p;
            const auto token = readNumber (p);

            if (token.overflowsJuceReader())
            {
                result.write (copiedUpTo, (size_t) (tokenStart - copiedUpTo));
                result << token.shortForm().c_str();
                copiedUpTo = p;
            }

            continue;
        }

        const auto c = *p++;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (*p == 0)
                    break;

                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
    }

    if (copiedUpTo == text)
        return json;

    result << copiedUpTo;
    return result.toUTF8();
}

juce::var parseJsonFromOutside (const juce::String& text)
{
    if (jsonNestsTooDeeply (text))
        return {};

    return juce::JSON::parse (withLongNumbersShortened (text));
}
} // namespace korvalin

#include "JsonReading.h"

#include "NestingDepth.h"

namespace korvalin
{
namespace
{
constexpr int maximumIntegerDigits = 18;  // 10^18 * 10 still fits in an int64
constexpr int maximumExponentDigits = 6;  // far below int overflow
constexpr juce::int64 exponentLimit = 99999;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// One number token as JUCE's reader takes it: digits, an optional fraction,
// an optional exponent. The sign before it is not part of the token.
struct NumberToken
{
    juce::String integerDigits, fractionDigits, exponentDigits;
    bool exponentIsNegative = false;

    static juce::String stripLeadingZeros (const juce::String& digits)
    {
        return digits.trimCharactersAtStart ("0");
    }

    bool overflowsJuceReader() const
    {
        return stripLeadingZeros (integerDigits).length() > maximumIntegerDigits
            || stripLeadingZeros (exponentDigits).length() > maximumExponentDigits;
    }

    juce::int64 exponentValue() const
    {
        juce::int64 value = 0;

        for (auto c : exponentDigits)
            value = juce::jmin (value * 10 + (c - '0'), (juce::int64) 1000000000);

        return exponentIsNegative ? -value : value;
    }

    // d.ddd...e+-x, with the point moved behind the first significant digit.
    juce::String shortForm() const
    {
        auto significant = stripLeadingZeros (integerDigits);
        auto exponent = exponentValue() + significant.length() - 1;

        if (significant.isEmpty())
        {
            const auto fraction = stripLeadingZeros (fractionDigits);

            if (fraction.isEmpty())
                return "0";

            exponent = exponentValue() - (fractionDigits.length() - fraction.length()) - 1;
            significant = fraction;
        }
        else
        {
            significant += fractionDigits;
        }

        significant = significant.substring (0, maximumIntegerDigits);
        exponent = juce::jlimit (-exponentLimit, exponentLimit, exponent);

        auto text = significant.substring (0, 1);

        if (significant.length() > 1)
            text << "." << significant.substring (1);

        return text << "e" << juce::String (exponent);
    }
};

NumberToken readNumber (juce::String::CharPointerType& p)
{
    NumberToken token;
    auto takeDigits = [&p] (juce::String& into)
    {
        while (isDigit (*p))
            into += p.getAndAdvance();
    };

    takeDigits (token.integerDigits);

    if (*p == '.')
    {
        p.getAndAdvance();
        takeDigits (token.fractionDigits);
    }

    if (*p == 'e' || *p == 'E')
    {
        auto afterE = p;
        afterE.getAndAdvance();

        const auto sign = *afterE;

        if (sign == '-' || sign == '+')
            afterE.getAndAdvance();

        if (isDigit (*afterE))
        {
            token.exponentIsNegative = sign == '-';
            p = afterE;
            takeDigits (token.exponentDigits);
        }
    }

    return token;
}
} // namespace

juce::String withLongNumbersShortened (const juce::String& json)
{
    juce::String result;
    auto copiedUpTo = json.getCharPointer();
    juce::juce_wchar quote = 0;

    for (auto p = json.getCharPointer(); ! p.isEmpty();)
    {
        const auto tokenStart = p;

        if (quote == 0 && isDigit (*p))
        {
            const auto token = readNumber (p);

            if (token.overflowsJuceReader())
            {
                result += juce::String (copiedUpTo, tokenStart);
                result += token.shortForm();
                copiedUpTo = p;
            }

            continue;
        }

        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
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

    if (copiedUpTo == json.getCharPointer())
        return json;

    return result + juce::String (copiedUpTo);
}

juce::var parseJsonFromOutside (const juce::String& text)
{
    if (jsonNestsTooDeeply (text))
        return {};

    return juce::JSON::parse (withLongNumbersShortened (text));
}
} // namespace korvalin

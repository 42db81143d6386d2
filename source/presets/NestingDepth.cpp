#include "NestingDepth.h"

#include <cstring>
#include <limits>

namespace korvalin
{
namespace
{
constexpr int unbounded = std::numeric_limits<int>::max();

// Walks the text the way JUCE 7's XmlDocument does, step for step, but keeps a
// count of open elements where the parser would recurse. Where the two could part
// ways the scan must see at least the parser's depth, so it follows the parser's
// own rules for whitespace, comments, processing instructions, CDATA, quoted
// attribute values and entities (an unknown entity whose name starts with '<'
// is parsed again as elements).
class XmlDepthScanner
{
public:
    explicit XmlDepthScanner (juce::String::CharPointerType start) : input (start) {}

    int scanDocument()
    {
        if (input.isEmpty())
            return 0;

        skipNextWhiteSpace();

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

            if (headerEnd.isEmpty())
                return 0;

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return unbounded;

        scanElements (0, false);
        return maxDepth;
    }

private:
    enum class Element
    {
        none,   // the parser gives no element: the enclosing level ends
        closed, // an element without children
        opened  // '>' was read: the parser now reads this element's children
    };

    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static juce::String::CharPointerType findEndOfToken (juce::String::CharPointerType p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    void noteDepth (int depth) { maxDepth = juce::jmax (maxDepth, depth); }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    // Moves just past the terminator; without one, the text has run out.
    bool skipPast (const char* terminator)
    {
        const auto found = input.indexOf (juce::CharPointer_ASCII (terminator));

        if (found < 0)
        {
            outOfData = true;
            return false;
        }

        input += found + (int) strlen (terminator);
        return true;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;

                    if (! skipPast ("-->"))
                        break;

                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;

                    if (! skipPast ("?>"))
                        break;

                    continue;
                }
            }

            break;
        }
    }

    // Returns the entity's text only when the parser would parse it again as
    // elements (an unknown entity named "<...", there being no DTD).
    juce::String readEntity()
    {
        ++input;

        for (const auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) strlen (known);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
            {
                input += length;
                return {};
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;

                while (input[0] != ';')
                {
                    if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                    {
                        // The parser steps over this character, even over the end of the text.
                        if (input[0] == 0)
                            unsafeForParser = true;

                        break;
                    }

                    ++input;
                }

                if (! unsafeForParser)
                    ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                int numChars = 0;

                for (;;)
                {
                    const auto firstChar = input[0];

                    if (firstChar == 0)
                        return {};

                    if (firstChar == ';' || ++numChars > 12)
                        break;

                    ++input;
                }

                ++input;
            }

            return {};
        }

        const auto entityNameStart = input;
        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
        {
            outOfData = true;
            return {};
        }

        input += closingSemiColon + 1;
        const juce::String name (entityNameStart, (size_t) closingSemiColon);
        return name.startsWithChar ('<') && name.length() > 1 ? name : juce::String();
    }

    void skipQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData && ! unsafeForParser)
        {
            const auto c = readNextChar();

            if (c == quote)
                break;

            --input;

            if (c == '&')
            {
                readEntity();
                continue;
            }

            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }

    // The part of the parser's readNextElement before any children are read.
    Element startElement()
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return Element::none;

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return Element::none;
        }

        input = endOfToken;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Element::closed;
            }

            if (c == '>')
            {
                ++input;
                return Element::opened;
            }

            if (isIdentifierChar (c))
            {
                const auto attNameEnd = findEndOfToken (input);

                if (attNameEnd != input)
                {
                    input = attNameEnd;
                    skipNextWhiteSpace();

                    if (readNextChar() == '=')
                    {
                        skipNextWhiteSpace();
                        const auto nextChar = *input;

                        if (nextChar == '"' || nextChar == '\'')
                        {
                            skipQuotedString();

                            if (unsafeForParser)
                                return Element::closed;

                            continue;
                        }
                    }
                    else
                    {
                        return Element::closed;
                    }
                }
            }

            return Element::closed;
        }
    }

    // The parser's readChildElements, with its recursion turned into a depth count.
    // With topLevelIsList, reads elements one after another as the parser does for
    // an entity's text; otherwise reads the single document element.
    void scanElements (int baseDepth, bool topLevelIsList)
    {
        int depth = baseDepth;
        bool readOne = false;

        for (;;)
        {
            if (depth == baseDepth)
            {
                // The document has one element; an entity's text a list of them.
                if (readOne && ! topLevelIsList)
                    return;

                readOne = true;
                const auto element = startElement();

                if (element == Element::opened)
                {
                    noteDepth (++depth);
                    continue;
                }

                if (element == Element::closed && topLevelIsList && ! unsafeForParser)
                    continue;

                return;
            }

            if (unsafeForParser)
                return;

            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
            {
                --depth;
                continue;
            }

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                    if (closeTag >= 0)
                        input += closeTag + 1;

                    --depth;
                    continue;
                }

                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    if (! skipPast ("]]>"))
                        input = input.findTerminatingNull();

                    continue;
                }

                const auto element = startElement();

                if (element == Element::none)
                    --depth;
                else if (element == Element::opened)
                    noteDepth (++depth);

                continue;
            }

            // A character block, up to the next tag.
            input = preWhitespaceInput;

            if (! scanCharacterBlock (depth))
            {
                --depth;
            }
            else if (input == preWhitespaceInput)
            {
                // Nothing was read (say, a processing instruction before text):
                // the parser would come back here for ever.
                unsafeForParser = true;
                return;
            }
        }
    }

    // False when the parser leaves the enclosing element (end of text, unterminated comment).
    bool scanCharacterBlock (int depth)
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;

                    if (! skipPast ("-->"))
                        return false;

                    continue;
                }

                return true;
            }

            if (c == 0)
            {
                outOfData = true;
                return false;
            }

            if (c == '&')
            {
                const auto reparsed = readEntity();

                if (unsafeForParser)
                    return false;

                if (reparsed.isNotEmpty())
                {
                    XmlDepthScanner inner (reparsed.getCharPointer());
                    inner.scanElements (depth, true);
                    noteDepth (inner.maxDepth);
                    unsafeForParser = unsafeForParser || inner.unsafeForParser;
                }

                continue;
            }

            while (*input != '<' && *input != '&' && *input != 0)
                ++input;
        }
    }

public:
    // Set where the parser would read past the end of the text or never finish.
    bool unsafeForParser = false;

private:
    juce::String::CharPointerType input;
    bool outOfData = false;
    int maxDepth = 0;
};
} // namespace

int xmlNestingDepth (const juce::String& text)
{
    // JUCE keeps the bytes it was given; stepping over a broken UTF-8 sequence
    // at the end, its parser (and this scan) would read past the text. Every byte
    // up to the terminator is checked: getNumBytesAsUTF8 would stop early at a
    // broken sequence that decodes to 0.
    const auto* bytes = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)))
        return unbounded;

    XmlDepthScanner scanner (text.getCharPointer());
    const auto depth = scanner.scanDocument();

    // Text the parser would read past its end, or never finish, is no better than too deep.
    return scanner.unsafeForParser ? unbounded : depth;
}

int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, maxDepth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.getAndAdvance() == 0)
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }

            continue;
        }

        // JUCE's parser takes single-quoted strings too.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            maxDepth = juce::jmax (maxDepth, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return maxDepth;
}
} // namespace korvalin

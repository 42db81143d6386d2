/*
 * Tests the scanners that measure how deeply XML and JSON text nests before any parser sees it,
 * and the checks that compare that depth with maximumNestingDepth. Table cases pin how each
 * scanner skips quoted values, comments, CDATA and strings, and which XML inputs get the int
 * maximum as "unbounded". A randomised test compares the XML scan with the tree juce::parseXML
 * builds. Three tests push million-level documents through setStateInformation, the A/B slot texts
 * and the presets file on a thread with a 256 KB stack. Each must finish and keep the earlier
 * state, or fall back to the live values.
 */
#include "PresetTestSupport.h"
#include "StateBlocks.h"

#include "presets/NestingDepth.h"

#include <functional>

namespace korvalin::test
{
namespace
{
// The depth xmlNestingDepth reports when it cannot bound the text, for example a document type
// whose entities may expand, or a reference cut off at the end.
constexpr int unbounded = std::numeric_limits<int>::max();
constexpr int millionLevels = 1000000;

// Appends into a MemoryOutputStream and converts once at the end; a count of zero or less gives an
// empty string.
juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < times; ++i)
        out << piece;

    return out.toString();
}

// The root counts as one level, so levels − 1 <a> pairs go inside it: nestedXml (3) is
// <PARAMETERS><a><a></a></a></PARAMETERS>, whose scan depth is 3.
juce::String nestedXml (int levels)
{
    return "<PARAMETERS>" + repeated ("<a>", levels - 1) + repeated ("</a>", levels - 1) + "</PARAMETERS>";
}

// Each bracket is one level: nestedJson (2) is [[]], depth 2.
juce::String nestedJson (int levels)
{
    return repeated ("[", levels) + repeated ("]", levels);
}

struct DepthCase
{
    const char* label;
    juce::String text;
    // The expected scan result, or unbounded where the scan must give up.
    int depth;
};

/** Runs the work on a thread with a small stack, as a host's worker thread may have. */
void runOnSmallStack (std::function<void()> work)
{
    struct Worker : juce::Thread
    {
        // The second juce::Thread argument sets the stack size to 256 KB, so the million-level
        // tests show the work completes within that stack.
        explicit Worker (std::function<void()> w) : juce::Thread ("small stack", 256 * 1024), job (std::move (w)) {}
        void run() override { job(); }
        std::function<void()> job;
    };

    Worker worker (std::move (work));
    // In a void helper, ASSERT_* returns only from this helper. The two-minute wait keeps a hang
    // from blocking the run forever.
    ASSERT_TRUE (worker.startThread());
    ASSERT_TRUE (worker.waitForThreadToExit (120000));
}

// Open tags count and self-closing ones do not, so <a/> is 0 and <a><b><c/></b></a> is 2. Quoted
// attribute values, comments, processing instructions and CDATA are skipped. An unknown entity
// such as &<b> is parsed again, so its tags count. A DOCTYPE, cut-off character references, broken
// UTF-8, or a processing instruction before text all give unbounded.
TEST (NestingDepth, XmlCountsOnlyWhatTheParserDescendsInto)
{
    const DepthCase cases[] = {
        { "empty", "", 0 },
        { "one empty element", "<a/>", 0 },
        { "declaration and children", R"(<?xml version="1.0"?> <a><b><c/></b><b></b></a>)", 2 },
        { "angle brackets in attribute values", R"(<a x="<b><c><d>" y='<e>'><f/></a>)", 1 },
        { "quotes inside the other quotes", R"(<a x='"<b>' y="'<c>"><d/></a>)", 1 },
        { "escaped quote in a value", R"(<a x="&quot;<b>&quot;"><c/></a>)", 1 },
        { "a closing tag in a value closes nothing", R"(<a x="</a>"><b><c/></b></a>)", 2 },
        { "comments", "<a><!-- <b><c><d> --><e/></a>", 1 },
        { "comment before the root", "<!-- <x><y> --><a></a>", 1 },
        { "processing instruction", "<a><?pi <b><c> ?></a>", 1 },
        { "CDATA", "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "unterminated CDATA", "<a><![CDATA[<b><c><d>", 1 },
        { "entity named like elements is parsed again", "<a>&<b><c></c></b>;</a>", 3 },
        { "known entities", "<a>&lt;b&gt;&amp;&#60;&#x3c;</a>", 1 },
        { "unclosed elements", "<a><b><c><d>", 4 },
        { "a document type can expand to any depth", R"(<!DOCTYPE a [<!ENTITY e "<b>">]><a>&e;</a>)", unbounded },
        { "character reference cut at the end", "<a>&#x", unbounded },
        { "character reference cut in a value", "<a x=\"&#x", unbounded },
        { "processing instruction before text", "<a><?p?>x</a>", unbounded },
        { "broken UTF-8 at the end", juce::String::fromUTF8 ("<a>x\xe6", 5), unbounded },
        { "broken UTF-8 that decodes to 0, then more", juce::String::fromUTF8 ("<a>x\xe0\xe0\xe0</a>", 10), unbounded },
        { "exactly the bound", nestedXml (maximumNestingDepth), maximumNestingDepth },
        { "one past the bound", nestedXml (maximumNestingDepth + 1), maximumNestingDepth + 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xmlNestingDepth (c.text), c.depth) << c.label;

    // The check accepts text exactly at the bound and refuses it only from one level past.
    EXPECT_FALSE (xmlNestsTooDeeply (nestedXml (maximumNestingDepth)));
    EXPECT_TRUE (xmlNestsTooDeeply (nestedXml (maximumNestingDepth + 1)));
}

TEST (NestingDepth, JsonCountsArraysAndObjectsOutsideStrings)
{
    const DepthCase cases[] = {
        { "empty", "", 0 },
        { "flat object", R"({"EQ_MIX": 50, "EQ_BYPASS": true})", 1 },
        { "mixed", R"({"presets": [{"parameters": {}}]})", 4 },
        { "brackets in a string", R"(["[[[{{{", 1])", 1 },
        { "escaped quote in a string", R"(["\"[[[", [2]])", 2 },
        { "escaped backslash ends the string", R"(["\\", [[3]]])", 3 },
        { "single-quoted string", R"(['"[[[', 1])", 1 },
        { "unicode escape", R"(["\u005b", 1])", 1 },
        { "backslash at the very end", "[[\"\\", 2 },
        { "unbalanced", "[[[", 3 },
        { "exactly the bound", nestedJson (maximumNestingDepth), maximumNestingDepth },
        { "one past the bound", nestedJson (maximumNestingDepth + 1), maximumNestingDepth + 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (jsonNestingDepth (c.text), c.depth) << c.label;

    EXPECT_FALSE (jsonNestsTooDeeply (nestedJson (maximumNestingDepth)));
    EXPECT_TRUE (jsonNestsTooDeeply (nestedJson (maximumNestingDepth + 1)));
}

// A leaf counts 0, and an element with child elements counts one more than its deepest child. So
// <a><b><c/></b></a> gives 2, the same count the scan gives for open tags; an element with no
// children counts 0 here even where the scan counts 1.
int parsedDepth (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        deepest = juce::jmax (deepest, parsedDepth (*child));

    return element.getFirstChildElement() != nullptr ? deepest + 1 : 0;
}

// Random documents from pieces that tempt a scanner out of step with the parser:
// whatever the parser builds must never be deeper than the scan says.
TEST (NestingDepth, XmlScanIsNeverShallowerThanTheParsedTree)
{
    // The pieces include unmatched quotes, comment, CDATA and processing-instruction openers, and
    // entity fragments, so random joins often leave a construct open.
    const char* const pieces[] = { "<a>", "</a>", "<b/>", "<c x=\"", "\">", "'", "\"", "<!--", "-->", "<![CDATA[",
                                   "]]>", "<?p ", "?>", "&", ";", "&<d>", "</d>", "&amp;", "&#60;", "text", " ", "=",
                                   "<e y='", "'>", "</" };
    // A fixed seed makes the 20000 rounds build the same documents on every run.
    juce::Random random (2024);
    int parsed = 0;

    for (int round = 0; round < 20000; ++round)
    {
        juce::String text = "<r>";
        // nextInt (24) gives 0 to 23 pieces after the root.
        const auto count = random.nextInt (24);

        for (int i = 0; i < count; ++i)
            text << pieces[random.nextInt ((int) juce::numElementsInArray (pieces))];

        // About half the documents leave the root unclosed.
        if (random.nextBool())
            text << "</r>";

        // Text the scan refuses is never handed to the parser (some of it would hang it).
        const auto depth = xmlNestingDepth (text);

        if (depth == unbounded)
            continue;

        if (const auto xml = juce::parseXML (text))
        {
            ++parsed;
            EXPECT_GE (depth, parsedDepth (*xml)) << text;
        }
    }

    // If the scan refused most documents, or the parser rejected them, too few comparisons would
    // run and this bound fails.
    EXPECT_GT (parsed, 1000);
}

// A block rejected whole leaves the saved state byte-identical and the change counter untouched,
// which is what the two comparisons check.
TEST (NestingDepth, MillionDeepStateBlockChangesNothingOnASmallStack)
{
    AudioPluginAudioProcessor processor;
    processor.loadPreset ("lead-cut");
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    const auto counter = processor.presetManager.getChangeCounter();

    // An XML declaration, then a PARAMETERS root nested a million levels deep.
    const auto deepBlock = blockFromXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + nestedXml (millionLevels));
    runOnSmallStack ([&] { processor.setStateInformation (deepBlock.getData(), (int) deepBlock.getSize()); });

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor.presetManager.getChangeCounter(), counter);
}

// Both slot attributes hold million-level JSON. The EQ_MIX value of 42 and the selected id still
// apply, and each unreadable slot takes the live parameter values instead.
TEST (NestingDepth, MillionDeepSlotTextsReadAsUnparseableOnASmallStack)
{
    AudioPluginAudioProcessor processor;
    const auto slotText = nestedJson (millionLevels);
    const auto block = blockFromXml (parametersXml ("PARAMETERS", { { "EQ_MIX", "42" } },
                                                    "<PRESET_STATE selectedPresetId=\"x\" selectedPresetName=\"X\" selectedPresetKind=\"custom\" slotA=\""
                                                        + slotText + "\" slotB=\"" + slotText + "\"/>"));

    runOnSmallStack ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });

    const auto live = processor.presetManager.captureParameters();
    EXPECT_DOUBLE_EQ (static_cast<double> (live.at ("EQ_MIX")), 42.0);
    EXPECT_TRUE (parameterMapsEqual (processor.presetManager.getSlotContents ("A"), live));
    EXPECT_TRUE (parameterMapsEqual (processor.presetManager.getSlotContents ("B"), live));
    EXPECT_EQ (selectedField (processor.getPresetSnapshot(), "id"), "x");
}

using NestingDepthFile = PresetFixture;

TEST_F (NestingDepthFile, MillionDeepPresetsFileIsLeftAloneOnASmallStack)
{
    const auto deepText = "{\"presets\": " + nestedJson (millionLevels) + "}";
    ASSERT_TRUE (presetsFile.replaceWithText (deepText));
    juce::MemoryBlock original;
    presetsFile.loadFileAsData (original);

    std::unique_ptr<PresetManager> constructed;
    // The constructor reads the presets file, so it runs on the small-stack thread too.
    runOnSmallStack ([&] { constructed = std::make_unique<PresetManager> (&processor.parameterState, presetsFile); });
    ASSERT_NE (constructed, nullptr);
    EXPECT_TRUE (userPresetNames (constructed->getSnapshot()).isEmpty());
    constructed.reset();

    juce::MemoryBlock afterConstruction;
    presetsFile.loadFileAsData (afterConstruction);
    // A byte comparison shows construction neither rewrote nor normalised the deep file.
    EXPECT_EQ (afterConstruction, original);

    // A refresh over the deep file keeps the list it had.
    presetsFile.replaceWithText (R"({"presets": [{"id": "user-a-1", "name": "A"}]})");
    auto& presets = manager();
    // Selecting user-a-1 first lets the last check show the refused refresh also keeps the
    // selection.
    presets.loadPreset ("user-a-1");
    presetsFile.replaceWithText (deepText);
    runOnSmallStack ([&] { presets.reloadUserPresets(); });

    const auto snapshot = presets.getSnapshot();
    EXPECT_EQ (userPresetNames (snapshot), juce::StringArray ("A"));
    EXPECT_EQ (selectedField (snapshot, "id"), "user-a-1");
}
} // namespace
} // namespace korvalin::test

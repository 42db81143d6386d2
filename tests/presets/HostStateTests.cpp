/*
 * Exercises the processor's host state block through getStateInformation and setStateInformation.
 * It covers the byte layout, round trips into a new instance, blocks that must be rejected without
 * any change, and how the PRESET_STATE child sets the selection and the A/B slots. It also checks
 * that odd parameter texts still give finite values. Observed gathers everything a restore can
 * change, so that a single call can compare before and after. The fixture helpers convert plain
 * values and wrap the state calls, and restoreWith builds documents using parametersXml and
 * blockFromXml.
 */
#include "PresetTestSupport.h"

#include "StateBlocks.h"

#include <cmath>

namespace korvalin::test
{
namespace
{
/** Everything a restore may change, to compare before and after. */
struct Observed
{
    ParameterMap parameters, slotA, slotB;
    juce::String selection, activeSlot;
    int counter = 0;

    // The selection is joined into one "id|name|kind" string, such as "custom|Custom|custom", so
    // that one comparison checks all three fields.
    static Observed of (AudioPluginAudioProcessor& processor)
    {
        auto& presets = processor.presetManager;
        const auto snapshot = presets.getSnapshot(); // synchronises the active slot first

        Observed observed;
        observed.parameters = presets.captureParameters();
        observed.slotA = presets.getSlotContents ("A");
        observed.slotB = presets.getSlotContents ("B");
        observed.selection = selectedField (snapshot, "id") + "|" + selectedField (snapshot, "name") + "|"
                             + selectedField (snapshot, "kind");
        observed.activeSlot = snapshot["ab"]["activeSlot"].toString();
        observed.counter = presets.getChangeCounter();
        return observed;
    }

    // The label names the case in the failure output, because a single test runs many cases
    // through this comparison.
    void expectSameAs (const Observed& other, const juce::String& label) const
    {
        EXPECT_TRUE (parameterMapsEqual (parameters, other.parameters)) << label;
        EXPECT_TRUE (parameterMapsEqual (slotA, other.slotA)) << label;
        EXPECT_TRUE (parameterMapsEqual (slotB, other.slotB)) << label;
        EXPECT_EQ (selection, other.selection) << label;
        EXPECT_EQ (activeSlot, other.activeSlot) << label;
        EXPECT_EQ (counter, other.counter) << label;
    }
};

class HostStateTests : public ::testing::Test
{
protected:
    // Values are given in the parameter's own units, and convertTo0to1 maps them to the normalised
    // value that the parameter stores.
    void setPlain (AudioPluginAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.parameterState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float plain (AudioPluginAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.parameterState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    juce::MemoryBlock save (AudioPluginAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (AudioPluginAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** Restores a document whose root holds the given children after the 26 PARAM entries. */
    void restoreWith (AudioPluginAudioProcessor& p, const juce::String& children, const juce::String& rootTag = "PARAMETERS")
    {
        // EQ_MIX is always given 42, so a test can see that the parameters from the document were
        // applied.
        restore (p, blockFromXml (parametersXml (rootTag, { { "EQ_MIX", "42" } }, children)));
    }

    AudioPluginAudioProcessor processor;
};

// The block is a 4-byte little-endian magic value, a 4-byte length and the XML text, followed by a
// zero byte. The length leaves out the 8 header bytes and that final zero, hence size - 9.
TEST_F (HostStateTests, BlockLayoutAndPresetStateChild)
{
    const auto block = save (processor);
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The 26 PARAM entries come first, so PRESET_STATE must be the 27th child, at index 26, and
    // its attributes must appear in this fixed order.
    EXPECT_EQ (xml->getNumChildElements(), 27);
    const auto* child = xml->getChildElement (26);
    ASSERT_EQ (child->getTagName(), "PRESET_STATE");

    const juce::StringArray names { "schemaVersion", "selectedPresetId", "selectedPresetName", "selectedPresetKind",
                                    "activeSlot", "slotA", "slotB" };
    ASSERT_EQ (child->getNumAttributes(), names.size());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (child->getAttributeName (i), names[i]);

    EXPECT_EQ (child->getStringAttribute ("schemaVersion"), "1");
    EXPECT_EQ (child->getStringAttribute ("selectedPresetId"), "default");
    // The slot texts are JSON with CRLF line breaks and two-space indentation, and whole numbers
    // are written as doubles, such as 60.0.
    EXPECT_TRUE (child->getStringAttribute ("slotA").startsWith ("{\r\n  \"EQ_INPUT_LEVEL\": 0.0,\r\n  \"EQ_HPF_FREQ\": 60.0,"));
}

// Slot A holds modern-tight as it was when B was selected, with EQ_MIX at 100. The later EQ_MIX of
// 70 reaches only slot B, because saving stores the live values into the active slot.
TEST_F (HostStateTests, RoundTripIntoAFreshInstance)
{
    processor.loadPreset ("modern-tight");
    processor.selectSlot ("B");
    setPlain (processor, "EQ_MIX", 70.0f);
    setPlain (processor, "EQ_BYPASS", 1.0f);
    const auto block = save (processor);
    const auto saved = Observed::of (processor);

    AudioPluginAudioProcessor second;
    const auto counterBefore = second.presetManager.getChangeCounter();
    restore (second, block);

    // A restore raises the change counter by exactly one. The counter is copied over before the
    // comparison because the second instance counts on its own.
    EXPECT_EQ (second.presetManager.getChangeCounter(), counterBefore + 1);
    auto restored = Observed::of (second);
    restored.counter = saved.counter;
    restored.expectSameAs (saved, "round trip");
    EXPECT_EQ (restored.activeSlot, "B");
    EXPECT_FLOAT_EQ (plain (second, "EQ_MIX"), 70.0f);
    EXPECT_DOUBLE_EQ (static_cast<double> (restored.slotB.at ("EQ_MIX")), 70.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (restored.slotA.at ("EQ_MIX")), 100.0);

    // Saved again, the block is the same to the byte.
    EXPECT_EQ (save (second), block);
}

// Every case must leave all observed state as it was before, including the change counter, so a
// rejected block must not fire any change.
TEST_F (HostStateTests, UnacceptableBlocksChangeNothing)
{
    setPlain (processor, "EQ_MUD_GAIN", 30.0f);
    processor.loadPreset ("lead-cut");
    processor.selectSlot ("B");
    const auto before = Observed::of (processor);

    const auto valid = blockFromXml (parametersXml ("PARAMETERS", { { "EQ_MIX", "10" } }, {}));

    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
    };

    // "eight bytes" is the header alone. "negative length" sets the top bit, so the field is
    // negative when read as a signed int. "cut inside the XML" keeps the header but only half of
    // the text.
    std::vector<Case> cases {
        { "empty", {} },
        { "one byte", juce::MemoryBlock (valid.getData(), 1) },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withUint32At (valid, 0, 0x21324357u) },
        { "zero length", withUint32At (valid, 4, 0) },
        { "negative length", withUint32At (valid, 4, 0x80000010u) },
        { "cut inside the XML", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "bad XML", blockFromXml ("<PARAMETERS><PARAM id=\"EQ_MIX\" value=\"10\"></PARAMETERS>") },
        { "not XML", blockFromXml ("just some text") },
        { "wrong root", blockFromXml (parametersXml ("STATE", { { "EQ_MIX", "10" } }, {})) },
        { "random bytes", randomBlock (4096, 7) },
    };

    for (const auto& c : cases)
    {
        restore (processor, c.block);
        Observed::of (processor).expectSameAs (before, c.label);
    }

    // A null pointer, a zero size or a negative size must all be ignored.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.getData(), 0);
    processor.setStateInformation (valid.getData(), -5);
    Observed::of (processor).expectSameAs (before, "null or no size");
}

// Bytes after the declared length are never parsed, so the trailing "<garbage" does not break the
// XML.
TEST_F (HostStateTests, OnlyTheDeclaredLengthIsRead)
{
    auto block = blockFromXml (parametersXml ("PARAMETERS", { { "EQ_MIX", "10" } }, {}));
    block.append ("<garbage", 8);
    restore (processor, block);
    EXPECT_FLOAT_EQ (plain (processor, "EQ_MIX"), 10.0f);

    // A length field past the end reads what is there.
    auto longer = withUint32At (blockFromXml (parametersXml ("PARAMETERS", { { "EQ_MIX", "20" } }, {})), 4, 1000000);
    restore (processor, longer);
    EXPECT_FLOAT_EQ (plain (processor, "EQ_MIX"), 20.0f);
}

// The lower-case root is accepted, and the next save writes it back in the same case.
TEST_F (HostStateTests, LowerCaseRootIsAcceptedAndKept)
{
    restoreWith (processor, {}, "parameters");
    EXPECT_FLOAT_EQ (plain (processor, "EQ_MIX"), 42.0f);

    const auto block = save (processor);
    EXPECT_TRUE (xmlTextOf (block).contains ("<parameters>"));
}

// Without a PRESET_STATE child the selection falls back to Custom and the active slot to A. Both
// slots take the restored live values, and the restore still counts as one change.
TEST_F (HostStateTests, NoPresetStateChildGivesCustomSelectionAndLiveSlots)
{
    processor.loadPreset ("fizz-tamer");
    processor.selectSlot ("B");
    const auto counter = processor.presetManager.getChangeCounter();

    restoreWith (processor, {});

    const auto now = Observed::of (processor);
    EXPECT_FLOAT_EQ (plain (processor, "EQ_MIX"), 42.0f);
    EXPECT_EQ (now.selection, "custom|Custom|custom");
    EXPECT_EQ (now.activeSlot, "A");
    EXPECT_TRUE (parameterMapsEqual (now.slotA, now.parameters));
    EXPECT_TRUE (parameterMapsEqual (now.slotB, now.parameters));
    EXPECT_EQ (now.counter, counter + 1);
}

// Only an exact "B" selects slot B; "b", "B " and "C" all give A. A factory or user id that cannot
// be found gives Custom. Kinds "custom" and "odd" keep the given id and name. A stored name such
// as "Old Name" is kept even when it differs from the preset's own name.
TEST_F (HostStateTests, PresetStatePropertiesAndTheirDefaults)
{
    struct Case
    {
        const char* attributes;
        const char* id;
        const char* name;
        const char* kind;
        const char* slot;
    };

    const Case cases[] = {
        { "", "custom", "Custom", "custom", "A" },
        { R"(activeSlot="B")", "custom", "Custom", "custom", "B" },
        { R"(activeSlot="b")", "custom", "Custom", "custom", "A" },
        { R"(activeSlot="B ")", "custom", "Custom", "custom", "A" },
        { R"(activeSlot="C")", "custom", "Custom", "custom", "A" },
        { R"(selectedPresetId="modern-tight" selectedPresetName="Old Name" selectedPresetKind="factory")", "modern-tight", "Old Name", "factory", "A" },
        { R"(selectedPresetId="nope" selectedPresetName="Nope" selectedPresetKind="factory")", "custom", "Custom", "custom", "A" },
        { R"(selectedPresetId="user-gone-1" selectedPresetName="Gone" selectedPresetKind="user")", "custom", "Custom", "custom", "A" },
        { R"(selectedPresetId="anything" selectedPresetName="Whatever" selectedPresetKind="custom")", "anything", "Whatever", "custom", "A" },
        { R"(selectedPresetId="x" selectedPresetName="X" selectedPresetKind="odd")", "x", "X", "odd", "A" },
    };

    for (const auto& c : cases)
    {
        restoreWith (processor, "<PRESET_STATE " + juce::String (c.attributes) + "/>");
        const auto snapshot = processor.presetManager.getSnapshot();
        EXPECT_EQ (selectedField (snapshot, "id"), c.id) << c.attributes;
        EXPECT_EQ (selectedField (snapshot, "name"), c.name) << c.attributes;
        EXPECT_EQ (selectedField (snapshot, "kind"), c.kind) << c.attributes;
        EXPECT_EQ (snapshot["ab"]["activeSlot"].toString(), c.slot) << c.attributes;
    }
}

// A user preset's id is still found when the stored kind says "factory". Deleting the preset at
// the end keeps it from staying in the presets file.
TEST_F (HostStateTests, FactoryKindFindsUserPresetsToo)
{
    processor.saveAsNewUserPreset ("Mine");
    const auto id = selectedField (processor.getPresetSnapshot(), "id");

    restoreWith (processor, R"(<PRESET_STATE selectedPresetId=")" + id + R"(" selectedPresetName="Mine" selectedPresetKind="factory"/>)");
    EXPECT_EQ (selectedField (processor.getPresetSnapshot(), "id"), id);

    restoreWith (processor, R"(<PRESET_STATE selectedPresetId=")" + id + R"(" selectedPresetName="Mine" selectedPresetKind="user"/>)");
    EXPECT_EQ (selectedField (processor.getPresetSnapshot(), "kind"), "user");

    processor.deleteUserPreset (id);
}

// A NaN parameter would make every filter and the saved project NaN.
TEST_F (HostStateTests, OddParameterValueTextsGiveUsableValues)
{
    struct Case
    {
        const char* attributes; // given to every PARAM child after its id
        float expectedMix;      // EQ_MIX: 0 to 100, default 100
    };

    // Non-finite or unusable texts must still give a normalised value between 0 and 1. Per the
    // table, NaN gives the default of 100, +inf and overflowing exponents give 100, and -inf,
    // underflow, "abc" and an empty value give 0.
    const Case cases[] = {
        { R"a(value="nan")a", 100.0f }, { R"a(value="-NaN")a", 100.0f }, { R"a(value=" nan(0x1)")a", 100.0f },
        { R"a(value="inf")a", 100.0f }, { R"a(value="-inf")a", 0.0f },
        { R"a(value="1e99999999999")a", 100.0f }, { R"a(value="-5e99999999999")a", 0.0f }, { R"a(value="1e-99999999999")a", 0.0f },
        { R"a(value="123456789012345678901234567890")a", 100.0f }, { R"a(value="abc")a", 0.0f }, { R"a(value="")a", 0.0f },
        // JUCE reads the first of repeated attributes; a later one must never come to the front.
        { R"a(value="nan" value="nan")a", 100.0f }, { R"a(value="nan" value="25")a", 100.0f },
        { R"a(value="25" value="nan")a", 25.0f }, { R"a(value="1e99999999999" value="nan")a", 100.0f },
        { R"a(base64:value="4.AAAAAA" value="nan")a", 0.0f },
    };

    // prepareToPlay comes before processBlock, so the restored values are also run through the
    // audio path.
    processor.prepareToPlay (48000.0, 64);

    for (const auto& c : cases)
    {
        // Every PARAM is built by hand with the case's raw attribute text, because parametersXml
        // cannot produce repeated or malformed attributes.
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>";

        for (const auto& id : PresetManager::knownParameterIds())
            text << "<PARAM id=\"" << id << "\" " << c.attributes << "/>";

        restore (processor, blockFromXml (text + "</PARAMETERS>"));

        for (const auto& id : PresetManager::knownParameterIds())
        {
            const auto value = processor.parameterState.getParameter (id)->getValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << c.attributes << " " << id << " " << value;
            // Both the normalised value and the raw atomic value that the processor reads must be
            // finite.
            EXPECT_TRUE (std::isfinite (processor.parameterState.getRawParameterValue (id)->load())) << c.attributes << " " << id;
        }

        EXPECT_EQ (plain (processor, "EQ_MIX"), c.expectedMix) << c.attributes;

        // 64 samples of a sine at 0.5 amplitude on both channels. Every output sample must be
        // finite after processing.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int i = 0; i < 64; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, std::sin ((float) i * 0.3f) * 0.5f);

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << c.attributes;
    }

    processor.releaseResources();
}

// The texts are an empty string, an empty object, an array, non-JSON, a key in the wrong case and
// a null value. None of them gives a value, so each slot falls back to the live parameters just
// restored. &quot; is the XML escape for a double quote.
TEST_F (HostStateTests, SlotTextsThatGiveNoValuesLeaveTheRestoredParameters)
{
    const char* const unusable[] = { "", "{}", "[1, 2]", "not json", "{&quot;EQ_mix&quot;: 5}", "{&quot;EQ_MIX&quot;: null}" };

    for (const auto* text : unusable)
    {
        restoreWith (processor, R"(<PRESET_STATE slotA=")" + juce::String (text) + R"(" slotB=")" + juce::String (text) + R"("/>)");
        const auto now = Observed::of (processor);
        EXPECT_TRUE (parameterMapsEqual (now.slotA, now.parameters)) << text;
        EXPECT_TRUE (parameterMapsEqual (now.slotB, now.parameters)) << text;
    }

    // A slot text with one usable key keeps only that key, stored as the integer 5. Slot B, which
    // is not given, takes the live parameters.
    restoreWith (processor, R"(<PRESET_STATE slotA="{&quot;EQ_MIX&quot;: 5}"/>)");
    const auto slotA = processor.presetManager.getSlotContents ("A");
    ASSERT_EQ (slotA.size(), 1u);
    EXPECT_EQ (slotA.at ("EQ_MIX"), juce::var (5));
    EXPECT_TRUE (parameterMapsEqual (processor.presetManager.getSlotContents ("B"), processor.presetManager.captureParameters()));
}

// Only the first PRESET_STATE child is used. The next save writes a single child, and restoring
// that block keeps the first child's selection and slot.
TEST_F (HostStateTests, EverySecondPresetStateChildIsDropped)
{
    restoreWith (processor, R"(<PRESET_STATE selectedPresetId="first" selectedPresetName="First" selectedPresetKind="custom" activeSlot="B"/>)"
                            R"(<PRESET_STATE selectedPresetId="stale" selectedPresetName="Stale" selectedPresetKind="custom" activeSlot="A"/>)");

    auto snapshot = processor.getPresetSnapshot();
    EXPECT_EQ (selectedField (snapshot, "id"), "first");
    EXPECT_EQ (snapshot["ab"]["activeSlot"].toString(), "B");

    const auto block = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    int presetStates = 0;

    for (auto* child : xml->getChildIterator())
        presetStates += child->hasTagName ("PRESET_STATE") ? 1 : 0;

    EXPECT_EQ (presetStates, 1);

    restore (processor, block);
    snapshot = processor.getPresetSnapshot();
    EXPECT_EQ (selectedField (snapshot, "id"), "first");
    EXPECT_EQ (snapshot["ab"]["activeSlot"].toString(), "B");
}

// Saving stores the live values into the active slot before writing, which counts as one change,
// so slot B's text holds the new EQ_HONK_GAIN of 60.
TEST_F (HostStateTests, SaveStoresLiveValuesIntoTheActiveSlotFirst)
{
    processor.selectSlot ("B");
    setPlain (processor, "EQ_HONK_GAIN", 60.0f);
    const auto counter = processor.presetManager.getChangeCounter();

    const auto block = save (processor);

    EXPECT_EQ (processor.presetManager.getChangeCounter(), counter + 1);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto slotB = varToParameterMapFromText (xml->getChildByName ("PRESET_STATE")->getStringAttribute ("slotB"));
    EXPECT_DOUBLE_EQ (static_cast<double> (slotB.at ("EQ_HONK_GAIN")), 60.0);
}
// 0.1 and -0.4 come back from the parameters as 0.100000381469727 and -0.399999618530273 and are
// written with 15 decimal places. Narrowed back to float, the restored slot values must equal the
// saved ones.
TEST_F (HostStateTests, SlotTextsWriteNumbersWithFifteenPlacesAtMost)
{
    setPlain (processor, "EQ_INPUT_LEVEL", 0.1f);
    setPlain (processor, "EQ_OUTPUT_LEVEL", -0.4f);
    const auto block = save (processor);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* presetState = xml->getChildByName ("PRESET_STATE");
    ASSERT_NE (presetState, nullptr);
    const auto slotA = presetState->getStringAttribute ("slotA");
    EXPECT_TRUE (slotA.startsWith ("{\r\n  \"EQ_INPUT_LEVEL\": 0.100000381469727,\r\n")) << slotA;
    EXPECT_TRUE (slotA.endsWith (",\r\n  \"EQ_OUTPUT_LEVEL\": -0.399999618530273\r\n}")) << slotA;

    AudioPluginAudioProcessor second;
    restore (second, block);
    const auto restoredA = second.presetManager.getSlotContents ("A");
    const auto savedA = processor.presetManager.getSlotContents ("A");
    for (const auto* id : { "EQ_INPUT_LEVEL", "EQ_OUTPUT_LEVEL" })
        EXPECT_EQ (static_cast<float> (static_cast<double> (restoredA.at (id))),
                   static_cast<float> (static_cast<double> (savedA.at (id)))) << id;
}
} // namespace
} // namespace korvalin::test

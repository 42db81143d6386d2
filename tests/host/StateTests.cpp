#include "HostFixture.h"
#include "HostState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

using namespace korvalin::host;

// The state a host saves with its project and hands back on load, through the
// loaded bundle: JUCE's hosting code carries the plug-in's component state.
namespace
{
const char* presetStateProperties[] = { "schemaVersion", "selectedPresetId", "selectedPresetName", "selectedPresetKind",
                                        "activeSlot",    "slotA",            "slotB" };

std::unique_ptr<juce::AudioPluginInstance> instanceWith (const Settings& settings)
{
    auto instance = loadPreparedInstance (48000.0, 256);

    if (instance != nullptr)
    {
        applySettings (*instance, settings);

        // One block so that the processor side has taken every value.
        auto buffer = makeNoise (2, 256, 0.1f);
        processInBlocks (*instance, buffer, 256);
    }

    return instance;
}

juce::XmlElement* presetStateIn (juce::XmlElement& pluginXml) { return pluginXml.getChildByName ("PRESET_STATE"); }

std::string describeBytes (const juce::MemoryBlock& block)
{
    return std::to_string (block.getSize()) + " bytes";
}

/** Whether a message posted from another thread reaches this, the message thread. */
bool postsFromOtherThreadsArrive()
{
    // Run what is already queued, so that the probe's own post has to wake this thread.
    pumpMessages (20);

    auto arrived = std::make_shared<std::atomic<bool>> (false);
    std::thread poster ([arrived] { juce::MessageManager::callAsync ([arrived] { arrived->store (true); }); });
    poster.join();

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! arrived->load() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (5);

    return arrived->load();
}
} // namespace

TEST (HostState, SaveRestoreSaveIsByteIdentical)
{
    auto first = instanceWith (factorySettings()[3].second);
    ASSERT_NE (first, nullptr);
    const auto saved = hostState (*first);

    auto second = loadPreparedInstance (48000.0, 256);
    ASSERT_NE (second, nullptr);
    setHostState (*second, saved);
    const auto savedAgain = hostState (*second);

    EXPECT_EQ (componentStateOf (savedAgain), componentStateOf (saved)) << "the plug-in's own state block";
    EXPECT_EQ (savedAgain, saved) << "the whole block the host keeps: " << describeBytes (savedAgain) << " against " << describeBytes (saved);
}

TEST (HostState, RestoresParametersAndPresetStateIntoSecondInstance)
{
    auto first = instanceWith (factorySettings()[1].second);
    ASSERT_NE (first, nullptr);

    // Give the first instance a preset state worth carrying: a factory selection,
    // slot B active and a slot A of its own.
    auto component = componentStateOf (hostState (*first));
    auto xml = pluginXmlOf (component);
    ASSERT_NE (xml, nullptr) << "the component state holds no binary XML";
    ASSERT_NE (presetStateIn (*xml), nullptr) << "the state has no PRESET_STATE child";

    auto* presetState = presetStateIn (*xml);
    presetState->setAttribute ("selectedPresetId", "modern-tight");
    presetState->setAttribute ("selectedPresetName", "Modern Tight");
    presetState->setAttribute ("selectedPresetKind", "factory");
    presetState->setAttribute ("activeSlot", "B");
    presetState->setAttribute ("slotA", "{\n  \"EQ_MIX\": 40.0,\n  \"EQ_AIR_GAIN\": -20.0\n}");
    setHostState (*first, withComponentState (hostState (*first), componentStateWithXml (*xml, component)));

    const auto saved = hostState (*first);
    auto savedXml = pluginXmlOf (componentStateOf (saved));
    ASSERT_NE (savedXml, nullptr);
    ASSERT_NE (presetStateIn (*savedXml), nullptr);
    EXPECT_EQ (presetStateIn (*savedXml)->getStringAttribute ("selectedPresetId"), "modern-tight");
    EXPECT_EQ (presetStateIn (*savedXml)->getStringAttribute ("activeSlot"), "B");
    EXPECT_TRUE (presetStateIn (*savedXml)->getStringAttribute ("slotA").contains ("EQ_MIX"));

    auto second = loadPreparedInstance (48000.0, 256);
    ASSERT_NE (second, nullptr);
    setHostState (*second, saved);

    const auto expectedValues = normalisedValues (*first);
    const auto restoredValues = normalisedValues (*second);
    ASSERT_EQ (restoredValues.size(), expectedValues.size());

    for (size_t i = 0; i < expectedValues.size(); ++i)
        EXPECT_FLOAT_EQ (restoredValues[i], expectedValues[i]) << parameterRanges()[i].name;

    auto restoredXml = pluginXmlOf (componentStateOf (hostState (*second)));
    ASSERT_NE (restoredXml, nullptr);
    ASSERT_NE (presetStateIn (*restoredXml), nullptr);

    for (auto* property : presetStateProperties)
        EXPECT_EQ (presetStateIn (*restoredXml)->getStringAttribute (property),
                   presetStateIn (*savedXml)->getStringAttribute (property))
            << property;
}

TEST (HostState, GarbageEmptyAndTruncatedBlocksChangeNothing)
{
    auto target = instanceWith (factorySettings()[4].second);
    ASSERT_NE (target, nullptr);
    const auto targetState = hostState (*target);
    const auto targetValues = normalisedValues (*target);

    // A valid block with other values, to be cut short.
    auto other = instanceWith (factorySettings()[1].second);
    ASSERT_NE (other, nullptr);
    const auto otherComponent = componentStateOf (hostState (*other));
    const auto otherXmlSize = binaryXmlSize (otherComponent);
    ASSERT_GT (otherXmlSize, 100u);

    std::vector<std::pair<std::string, juce::MemoryBlock>> blocks;
    blocks.emplace_back ("empty", juce::MemoryBlock());

    juce::Random random (99);
    for (size_t size : { 1u, 4u, 8u, 9u, 16u, 100u, 4096u })
    {
        juce::MemoryBlock garbage (size);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        blocks.emplace_back ("random bytes, " + std::to_string (size), garbage);
    }

    auto header = [] (juce::uint32 magic, juce::uint32 length, const char* text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (static_cast<int> (length));
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    blocks.emplace_back ("wrong magic", header (0x21324357, 20, "<PARAMETERS/>"));
    blocks.emplace_back ("length zero", header (0x21324356, 0, "<PARAMETERS/>"));
    blocks.emplace_back ("negative length", header (0x21324356, 0x80000010, "<PARAMETERS/>"));
    blocks.emplace_back ("length past the end, cut XML", header (0x21324356, 5000, "<PARAMETERS><PARAM id=\"EQ_MIX\""));
    blocks.emplace_back ("not XML", header (0x21324356, 12, "hello world!"));
    blocks.emplace_back ("other root", header (0x21324356, 33, "<OTHER><PARAM id=\"EQ_MIX\" value=\"3\"/></OTHER>"));

    // Every cut of the other block. A cut either changes nothing or, when the
    // parser can still read the whole document, restores all of it: never a part.
    std::vector<std::pair<std::string, juce::MemoryBlock>> cuts;
    for (size_t length = 0; length < otherComponent.getSize(); length += (length < 16 ? 1 : 41))
        cuts.emplace_back ("cut to " + std::to_string (length) + " bytes", juce::MemoryBlock (otherComponent.getData(), length));
    for (size_t missing = 1; missing <= 3; ++missing)
        cuts.emplace_back ("XML missing its last " + std::to_string (missing) + " byte(s)",
                           juce::MemoryBlock (otherComponent.getData(), otherXmlSize - 1 - missing));

    const auto otherValues = normalisedValues (*other);
    const auto otherState = componentStateOf (hostState (*other));

    for (const auto& [what, component] : cuts)
    {
        SCOPED_TRACE (what);
        setHostState (*target, withComponentState (targetState, component));

        if (normalisedValues (*target) == targetValues)
        {
            EXPECT_EQ (componentStateOf (hostState (*target)), componentStateOf (targetState)) << "the preset state changed";
        }
        else
        {
            EXPECT_EQ (normalisedValues (*target), otherValues) << "only part of the block was restored";
            EXPECT_EQ (componentStateOf (hostState (*target)), otherState) << "only part of the preset state was restored";
            setHostState (*target, targetState);
        }
    }

    // The instance still works afterwards.
    auto buffer = makeNoise (2, 1024, 0.5f);
    processInBlocks (*target, buffer, 256);
    EXPECT_EQ (findBadSample (buffer), "");
}

TEST (HostState, DeeplyNestedBlocksDoNotCrash)
{
    // Parsers that recurse per nesting level run out of stack long before a block
    // runs out of bytes: hostile project files must not take the host down.
    constexpr int depth = 200000;
    auto target = instanceWith (factorySettings()[4].second);
    ASSERT_NE (target, nullptr);
    const auto targetState = hostState (*target);
    const auto targetValues = normalisedValues (*target);

    {
        SCOPED_TRACE ("XML nested " + std::to_string (depth) + " deep");
        const auto text = "<PARAMETERS>" + juce::String::repeatedString ("<a>", depth)
                        + juce::String::repeatedString ("</a>", depth) + "</PARAMETERS>";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
        out << text;
        out.writeByte (0);

        setHostState (*target, withComponentState (targetState, out.getMemoryBlock()));
        EXPECT_EQ (normalisedValues (*target), targetValues);
    }

    {
        SCOPED_TRACE ("slot text with JSON nested " + std::to_string (depth) + " deep");
        auto other = instanceWith (factorySettings()[1].second);
        ASSERT_NE (other, nullptr);
        auto component = componentStateOf (hostState (*other));
        auto xml = pluginXmlOf (component);
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByName ("PRESET_STATE"), nullptr);
        xml->getChildByName ("PRESET_STATE")->setAttribute ("slotA", juce::String::repeatedString ("[", depth)
                                                                         + juce::String::repeatedString ("]", depth));

        setHostState (*target, withComponentState (targetState, componentStateWithXml (*xml, component)));
        EXPECT_EQ (normalisedValues (*target), normalisedValues (*other)) << "the parameters of the block still apply";
    }

    auto buffer = makeNoise (2, 1024, 0.5f);
    processInBlocks (*target, buffer, 256);
    EXPECT_EQ (findBadSample (buffer), "");
}

TEST (HostState, NanParameterValuesReadAsDefaults)
{
    // A damaged project can hold "nan" where a parameter value belongs.
    auto fresh = loadPreparedInstance();
    auto target = instanceWith (factorySettings()[3].second);
    ASSERT_NE (fresh, nullptr);
    ASSERT_NE (target, nullptr);

    auto component = componentStateOf (hostState (*target));
    auto xml = pluginXmlOf (component);
    ASSERT_NE (xml, nullptr);

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        param->setAttribute ("value", "nan");

    setHostState (*target, withComponentState (hostState (*target), componentStateWithXml (*xml, component)));
    EXPECT_EQ (normalisedValues (*target), normalisedValues (*fresh));

    auto buffer = makeNoise (2, 1024, 0.5f);
    processInBlocks (*target, buffer, 256);
    EXPECT_EQ (findBadSample (buffer), "");
}

TEST (HostState, GarbageHostBlocksChangeNothing)
{
    auto target = instanceWith (factorySettings()[2].second);
    ASSERT_NE (target, nullptr);
    const auto targetState = hostState (*target);

    juce::Random random (5);
    for (int size : { 0, 3, 9, 64, 1000 })
    {
        SCOPED_TRACE ("host block of " + std::to_string (size) + " random bytes");
        juce::MemoryBlock garbage (static_cast<size_t> (size));
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        setHostState (*target, garbage);
        EXPECT_EQ (hostState (*target), targetState);
    }

    const auto truncated = juce::MemoryBlock (targetState.getData(), targetState.getSize() / 2);
    setHostState (*target, truncated);
    EXPECT_EQ (hostState (*target), targetState);
}

TEST (HostState, PrivateTrailerClaimingMoreThanTheBlock)
{
    // A component state may end in JUCE's private trailer: zero, private data, its
    // size (64 bits) and "JUCEPrivateData". A size that does not fit inside the
    // block makes it no trailer: the plug-in gets the whole block and reads what it
    // can parse, and never a byte count beyond the block or a negative one.
    auto target = instanceWith (factorySettings()[4].second);
    auto other = instanceWith (factorySettings()[1].second);
    ASSERT_NE (target, nullptr);
    ASSERT_NE (other, nullptr);
    const auto targetState = hostState (*target);
    const auto targetValues = normalisedValues (*target);
    const auto otherValues = normalisedValues (*other);
    ASSERT_NE (targetValues, otherValues);

    const auto otherComponent = componentStateOf (hostState (*other));
    const juce::MemoryBlock otherXml (otherComponent.getData(), binaryXmlSize (otherComponent));

    // XML whose header claims more text than the block holds, with no end.
    juce::MemoryOutputStream unfinished;
    unfinished.writeInt (0x21324356);
    unfinished.writeInt (100000);
    unfinished << "<PARAMETERS><PARAM id=\"EQ_MIX\" value=\"3\"/>";

    constexpr juce::uint64 trailerBytes = 8 + 8 + 15;
    const auto withTrailer = [] (const juce::MemoryBlock& body, juce::uint64 sizeField)
    {
        juce::MemoryOutputStream out;
        out << body;
        out.writeInt64 (0);
        out.writeInt64 (static_cast<juce::int64> (sizeField));
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    };

    struct Lie
    {
        const char* what;
        juce::uint64 sizeField; // added to the block's size when relative
        bool relative;
    };
    const Lie lies[] = {
        { "huge", ~juce::uint64 (4095), false },
        { "negative as signed", static_cast<juce::uint64> (juce::int64 (-1000)), false },
        { "most negative", juce::uint64 (1) << 63, false },
        { "one byte more than fits", juce::uint64 (1) - trailerBytes, true },
        { "the block's own size", 0, true },
        { "one past the block", 1, true },
    };

    for (const auto& [bodyName, body, restores] : { std::tuple { "other instance's XML", otherXml, true },
                                                     std::tuple { "unfinished XML", unfinished.getMemoryBlock(), false } })
    {
        for (const auto& lie : lies)
        {
            SCOPED_TRACE (std::string (bodyName) + ", trailer size " + lie.what);
            const auto blockSize = body.getSize() + trailerBytes;
            const auto block = withTrailer (body, lie.relative ? blockSize + lie.sizeField : lie.sizeField);
            setHostState (*target, withComponentState (targetState, block));

            if (restores)
            {
                EXPECT_EQ (normalisedValues (*target), otherValues) << "the whole block goes to the plug-in";
                setHostState (*target, targetState);
            }
            else
            {
                EXPECT_EQ (normalisedValues (*target), targetValues);
                EXPECT_EQ (componentStateOf (hostState (*target)), componentStateOf (targetState));
            }
        }
    }

    {
        SCOPED_TRACE ("a trailer that fills the block exactly leaves the plug-in nothing");
        const auto block = withTrailer (otherXml, otherXml.getSize());
        setHostState (*target, withComponentState (targetState, block));
        EXPECT_EQ (normalisedValues (*target), targetValues);
    }

    {
        SCOPED_TRACE ("a true trailer is taken off");
        setHostState (*target, withComponentState (targetState, withTrailer (otherXml, 0)));
        EXPECT_EQ (normalisedValues (*target), otherValues);
    }
}

TEST (HostThreads, StateSetFromBackgroundThreadWhileProcessing)
{
    // The hosting code's state calls take a MessageManagerLock, which from another
    // thread is a message posted to this one. Where JUCE could not make its hidden
    // message window (a Wine session begun without a display) that post lands on
    // the poster's own queue and the lock never comes: say so instead of hanging.
    ASSERT_TRUE (postsFromOtherThreadsArrive())
        << "a message posted from another thread never reached the message thread: JUCE has no "
           "message window (under Wine: the session was started without a display)";

    auto instance = instanceWith (factorySettings()[0].second);
    ASSERT_NE (instance, nullptr);

    auto one = instanceWith (factorySettings()[1].second);
    auto two = instanceWith (factorySettings()[3].second);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    const juce::MemoryBlock states[] = { hostState (*one), hostState (*two) };
    const auto lastValues = normalisedValues (*two);

    std::atomic<bool> restoresDone { false };
    std::atomic<bool> stopAudio { false };
    std::atomic<int> blocksProcessed { 0 };
    std::string audioProblem;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stopAudio.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            instance->processBlock (buffer, midi);
            blocksProcessed.fetch_add (1);

            if (auto bad = findBadSample (buffer); ! bad.empty() && audioProblem.empty())
                audioProblem = bad;
        }
    });

    // The hosting code hands state calls to the message thread, so this thread
    // keeps the message loop running while the other one restores.
    std::thread restorer ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            // Let the audio thread get through a block between restores, whatever the scheduling.
            const auto target = blocksProcessed.load() + 1;
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;

            while (blocksProcessed.load() < target && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();

            setHostState (*instance, states[i % 2]);
        }

        restoresDone.store (true);
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! restoresDone.load() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (5);

    const auto finished = restoresDone.load();

    // The restorer's state calls need the message loop: keep it running until
    // the restorer has returned, so a slow run fails instead of hanging. A thread
    // stuck inside the hosted call cannot be joined: end the run with the failure.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (! restoresDone.load() && juce::Time::getMillisecondCounter() < giveUp)
        pumpMessages (5);

    if (! restoresDone.load())
    {
        ADD_FAILURE() << "the restoring thread has not returned from setStateInformation after two minutes";
        std::fflush (stdout);
        std::_Exit (1);
    }

    stopAudio.store (true);
    restorer.join();
    audio.join();

    ASSERT_TRUE (finished) << "restoring state from a background thread did not finish within a minute";
    EXPECT_EQ (audioProblem, "");
    EXPECT_GE (blocksProcessed.load(), 40) << "the restores did not meet running audio";
    EXPECT_EQ (normalisedValues (*instance), lastValues) << "the last restored state must win";
}

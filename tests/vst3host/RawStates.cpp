/*
 * Feeds a plug-in component hand-made raw state blocks and checks that malformed ones leave its
 * state exactly as it was. stateOf reads a state into a MemoryStream, and restore passes a block
 * through a SizedStream that reports the block's size. withTrailer appends a JUCE-style private
 * trailer to a body, and unfinishedXml builds a binary XML body that runs out before its claimed
 * length. checkRawComponentStates first proves that a real state round-trips, then tries fixed and
 * seeded random trailer size fields, reporting each result through the caller's check function.
 */
#include "RawStates.h"

#include "HostObjects.h"

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace korvalin::vst3host
{
using namespace Steinberg;

namespace
{
using Bytes = std::vector<char>;

/** A read-only stream over a block that tells its size, as hosts' memory streams
    do: the plug-in then copies exactly the block, so a read past it is a read past
    the heap block AddressSanitizer watches. */
class SizedStream final : public IBStream, public ISizeableStream
{
public:
    // Holds a reference, so the block must outlive the stream.
    explicit SizedStream (const Bytes& block) : bytes (block) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        // seek keeps the cursor within the block, so the subtraction cannot wrap. A read at the
        // end copies nothing and still succeeds.
        const auto count = std::min (static_cast<size_t> (numBytes), bytes.size() - cursor);
        if (count > 0)
            std::memcpy (buffer, bytes.data() + cursor, count);
        cursor += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kResultFalse; }

    tresult PLUGIN_API seek (int64 position, int32 mode, int64* result) override
    {
        // Any mode other than current or end counts from the start.
        const auto base = mode == kIBSeekCur ? static_cast<int64> (cursor)
                        : mode == kIBSeekEnd ? static_cast<int64> (bytes.size())
                                             : 0;
        const auto target = base + position;
        if (target < 0 || target > static_cast<int64> (bytes.size()))
            return kResultFalse;

        cursor = static_cast<size_t> (target);
        if (result != nullptr)
            *result = target;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* position) override
    {
        if (position == nullptr)
            return kInvalidArgument;
        *position = static_cast<int64> (cursor);
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (bytes.size());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        // FUnknown is answered with the IBStream base, and each successful answer adds a
        // reference.
        if (FUnknownPrivate::iidEqual (queried, FUnknown::iid) || FUnknownPrivate::iidEqual (queried, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (queried, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        references.add();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return references.add(); }
    uint32 PLUGIN_API release() override { return references.remove(); }

private:
    HostReferenceCount references;
    const Bytes& bytes;
    size_t cursor = 0;
};

Bytes stateOf (Vst::IComponent& component)
{
    MemoryStream stream;
    // An empty block stands for a failed getState, and the first check fails on it.
    return component.getState (&stream) == kResultOk ? stream.bytes() : Bytes {};
}

void restore (Vst::IComponent& component, const Bytes& block)
{
    SizedStream stream (block);
    // The result of setState is not examined; only the state read back afterwards is compared.
    component.setState (&stream);
}

void appendLittleEndian (Bytes& bytes, uint64 value, int numBytes)
{
    // Writes the least significant byte first: 0x0102 over 4 bytes appends 02 01 00 00.
    for (int i = 0; i < numBytes; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}

// Eight zero bytes, then the eight-byte size field, then the 15-character marker.
constexpr uint64 trailerBytes = 8 + 8 + 15;

/** JUCE's private trailer after a body: zero, private data, their size, the marker. */
Bytes withTrailer (const Bytes& body, const Bytes& privateData, uint64 sizeField)
{
    // The layout is body, eight zero bytes, private data, size field, marker. A true size field
    // equals the private data's size.
    auto block = body;
    appendLittleEndian (block, 0, 8);
    block.insert (block.end(), privateData.begin(), privateData.end());
    appendLittleEndian (block, sizeField, 8);
    for (auto c : std::string ("JUCEPrivateData"))
        block.push_back (c);
    return block;
}

/** Binary XML whose header claims more text than follows, with no end: it only
    parses if the reader runs past the block. */
Bytes unfinishedXml (uint32_t claimedLength, size_t textLength)
{
    static const std::string text = "<PARAMETERS><PARAM id=\"EQ_MIX\" value=\"3\"/><PARAM id=\"EQ_AIR_GAIN\" value=\"";
    Bytes body { 'V', 'C', '2', '!' };
    appendLittleEndian (body, claimedLength, 4);
    // The text is cut at textLength or at its own length. unfinishedXml (100000, 1000) takes the
    // whole text, far short of the 100000 the header claims.
    body.insert (body.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t> (std::min (textLength, text.size())));
    return body;
}

/** A state with one parameter moved, from the plug-in itself: the contrast that a
    true trailer carries a state through. */
Bytes otherState (Vst::IComponent& component, Vst::IEditController& controller)
{
    Vst::ParameterInfo info {};
    if (controller.getParameterCount() == 0 || controller.getParameterInfo (0, info) != kResultOk)
        return {};

    const auto before = controller.getParamNormalized (info.id);
    // Moves the first parameter to the far side of the middle (for example 0.3 becomes 0.75),
    // reads the state, then puts the value back.
    controller.setParamNormalized (info.id, before < 0.5 ? 0.75 : 0.25);
    auto other = stateOf (component);
    controller.setParamNormalized (info.id, before);
    return other;
}
} // namespace

void checkRawComponentStates (Vst::IComponent& component, Vst::IEditController& controller,
                              const CheckFunction& check, int numRandomTrailers)
{
    const auto original = stateOf (component);
    const auto other = otherState (component, controller);
    // Without a distinct second state, the later contrast proves nothing, so everything else is
    // skipped.
    if (! check (! original.empty() && ! other.empty() && other != original, "a second state made with one parameter moved"))
        return;

    restore (component, original);
    check (stateOf (component) == original, "raw state: the plug-in's own block restores itself");

    const auto body = unfinishedXml (100000, 1000);
    // n is the whole block's length with empty private data. "One byte more than fits" therefore
    // works out to body.size() + 1, and the next two lies point at and past the block's end.
    const auto n = body.size() + trailerBytes;
    struct Lie { const char* what; uint64 sizeField; };
    const Lie lies[] = {
        { "huge (2^64 - 4096)", ~uint64 (4095) },
        { "negative as signed (-1000)", static_cast<uint64> (int64 (-1000)) },
        { "most negative", uint64 (1) << 63 },
        { "one byte more than fits", n - trailerBytes + 1 },
        { "exactly the block", n },
        { "one past the block", n + 1 },
        { "true, for contrast", 0 },
    };

    for (const auto& lie : lies)
    {
        // Even the true size field must change nothing here, because the body itself is unfinished
        // XML.
        restore (component, withTrailer (body, {}, lie.sizeField));
        check (stateOf (component) == original,
               std::string ("raw state: unfinished XML behind a trailer size ") + lie.what + " changes nothing");
    }

    restore (component, other);
    check (stateOf (component) == other, "raw state: a block with a true trailer restores what it carries");
    // Returns to the original state so the random trailers are compared against it.
    restore (component, original);

    // Random trailers from a fixed seed: every run hands over the same blocks.
    std::mt19937_64 random (16);
    // Draws a value below limit, or 0 for a zero limit, so the modulo never divides by zero.
    const auto below = [&random] (uint64 limit) { return limit == 0 ? 0 : random() % limit; };
    int changed = 0;

    for (int i = 0; i < numRandomTrailers; ++i)
    {
        // Half the bodies are unfinished XML with 18 to 77 characters of text; the others are 0 to
        // 199 random bytes.
        Bytes randomBody;
        if (random() % 2 == 0)
            // At least the first element's start: the plug-in's reader takes a bare
            // "<PARAMETERS" as a whole (empty) document.
            randomBody = unfinishedXml (static_cast<uint32_t> (random()), 18 + below (60));
        else
            for (auto length = below (200); length > 0; --length)
                randomBody.push_back (static_cast<char> (random()));

        Bytes privateData;
        for (auto length = below (64); length > 0; --length)
            privateData.push_back (static_cast<char> (random()));

        const auto size = randomBody.size() + privateData.size() + trailerBytes;
        uint64 sizeField = 0;
        // Five kinds of size field are drawn: any 64-bit value, a value within 40 of the block's
        // size, the complement of a value below twice the size (near 2^64), a value around 2^63,
        // and the true private data size. Unsigned arithmetic wraps, so case 1 with a size under
        // 40 can land near 2^64.
        switch (random() % 5)
        {
            case 0: sizeField = random(); break;
            case 1: sizeField = size - 40 + below (80); break;
            case 2: sizeField = ~below (size * 2); break;
            case 3: sizeField = (uint64 (1) << 63) + below (size) - size / 2; break;
            default: sizeField = privateData.size(); break;
        }

        restore (component, withTrailer (randomBody, privateData, sizeField));
        if (stateOf (component) != original)
        {
            // Counted and put back, so each later trailer is again compared against the original.
            ++changed;
            restore (component, original);
        }
    }

    check (changed == 0, "raw state: " + std::to_string (numRandomTrailers) + " random trailers (seed 16) change nothing ("
                             + std::to_string (changed) + " changed the state)");
}
} // namespace korvalin::vst3host

/*
 * Implements the host-side VST3 objects: an application that names itself and creates nothing, a
 * growable byte stream, and a one-point parameter queue inside a one-queue change list. Every
 * queryInterface goes through answerQuery. It hands out the object for FUnknown or the object's
 * one interface and adds a reference.
 */
#include "HostObjects.h"

#include <pluginterfaces/base/ustring.h>

#include <algorithm>
#include <cstring>

namespace korvalin::vst3host
{
using namespace Steinberg;

namespace
{
/** queryInterface for an object that implements FUnknown and one interface. */
template <typename Interface>
tresult answerQuery (Interface* self, const TUID iid, void** object)
{
    // Every other interface id is answered with kNoInterface and a null *object.
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid))
    {
        self->addRef();
        *object = self;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}
} // namespace

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    // Writes the ASCII name into the 128-unit UTF-16 buffer the SDK passes in.
    UString (name, 128).fromAscii ("Korvalin VST3 check host");
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** object)
{
    // This host offers no messages or attribute lists of its own.
    *object = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID queried, void** object)
{
    return answerQuery<Vst::IHostApplication> (this, queried, object);
}

//==============================================================================
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0)
        return kInvalidArgument;

    // A cursor left past the end by seek gives zero available bytes instead of wrapping. With 10
    // bytes and the cursor at 8, a 5-byte read copies 2.
    const auto available = data.size() - std::min (cursor, data.size());
    const auto count = std::min (static_cast<size_t> (numBytes), available);
    if (count > 0)
        std::memcpy (buffer, data.data() + cursor, count);
    // Reading at the end still succeeds and reports 0 bytes read.
    cursor += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    const auto count = static_cast<size_t> (numBytes);
    // Writing past the end grows the buffer, and resize zero-fills any gap. With 4 bytes and the
    // cursor at 10, a 2-byte write leaves 12 bytes, with bytes 4 to 9 set to zero.
    if (data.size() < cursor + count)
        data.resize (cursor + count);
    if (count > 0)
        std::memcpy (data.data() + cursor, buffer, count);
    cursor += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 position, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64> (cursor);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64> (data.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;

    const auto target = base + position;
    // A negative target fails and leaves the cursor where it was; a target past the end is
    // allowed.
    if (target < 0)
        return kResultFalse;

    cursor = static_cast<size_t> (target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;
    *position = static_cast<int64> (cursor);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::queryInterface (const TUID queried, void** object)
{
    return answerQuery<IBStream> (this, queried, object);
}

//==============================================================================
SinglePointQueue::SinglePointQueue (Vst::ParamID id, int32 offset, Vst::ParamValue value)
    : parameterId (id), sampleOffset (offset), pointValue (value)
{
}

tresult PLUGIN_API SinglePointQueue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
{
    // The queue holds exactly one point, at index 0.
    if (index != 0)
        return kResultFalse;
    offset = sampleOffset;
    value = pointValue;
    return kResultOk;
}

tresult PLUGIN_API SinglePointQueue::addPoint (int32, Vst::ParamValue, int32& index)
{
    // The queue is fixed, so adding a point fails and reports index -1.
    index = -1;
    return kResultFalse;
}

tresult PLUGIN_API SinglePointQueue::queryInterface (const TUID queried, void** object)
{
    return answerQuery<Vst::IParamValueQueue> (this, queried, object);
}

//==============================================================================
Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::getParameterData (int32 index)
{
    // Index 0 returns the queue even when it is null, which matches a count of zero.
    return index == 0 ? queue : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::addParameterData (const Vst::ParamID&, int32& index)
{
    index = -1;
    return nullptr;
}

tresult PLUGIN_API BlockParameterChanges::queryInterface (const TUID queried, void** object)
{
    return answerQuery<Vst::IParameterChanges> (this, queried, object);
}
} // namespace korvalin::vst3host

/*
 * Declares the host-side VST3 objects handed to a plug-in. Each object answers the SDK's reference
 * calls through a HostReferenceCount that only counts, so release never deletes anything.
 * MemoryStream carries component and controller state in both directions. BlockParameterChanges
 * exposes at most one SinglePointQueue, which it points to but does not own; its caller keeps that
 * queue alive across the call that reads it.
 */
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <vector>

// The few host-side objects a VST3 host hands to a plug-in, written straight
// against the SDK's interfaces. The host owns them and keeps them alive for
// longer than the module, so their reference counts only guard misuse.
namespace korvalin::vst3host
{
/** Counts references; the objects live on the host's stack. */
class HostReferenceCount
{
public:
    Steinberg::uint32 add() { return ++count; }
    Steinberg::uint32 remove() { return --count; }

private:
    // Starts at 1 for the reference the creator holds. It is atomic so that addRef and release
    // called from different threads keep an exact count.
    std::atomic<Steinberg::uint32> count { 1 };
};

// Answers getName and refuses createInstance.
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** object) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.remove(); }

private:
    HostReferenceCount references;
};

/** A growable in-memory stream for component and controller state. */
class MemoryStream final : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.remove(); }

    // Returns the whole buffer, regardless of the cursor.
    const std::vector<char>& bytes() const { return data; }
    // Moves only the cursor and keeps the data. Reads after writes then start from the first byte,
    // and a later write overwrites in place.
    void rewind() { cursor = 0; }

private:
    HostReferenceCount references;
    // Grows on write and never shrinks.
    std::vector<char> data;
    // May lie past the end of data after a seek; read then returns nothing, and write zero-fills
    // the gap.
    size_t cursor = 0;
};

/** One parameter's change within a block: a single point. */
class SinglePointQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    SinglePointQueue (Steinberg::Vst::ParamID id, Steinberg::int32 offset, Steinberg::Vst::ParamValue value);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    // Always one point, whatever the offset and value.
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.remove(); }

private:
    HostReferenceCount references;
    Steinberg::Vst::ParamID parameterId;
    // Sample position within the block at which the value applies, returned exactly as given.
    Steinberg::int32 sampleOffset;
    Steinberg::Vst::ParamValue pointValue;
};

/** The parameter changes of one block: zero or one queue. */
class BlockParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    // A null queue makes this an empty change list.
    explicit BlockParameterChanges (SinglePointQueue* onlyQueue) : queue (onlyQueue) {}

    Steinberg::int32 PLUGIN_API getParameterCount() override { return queue != nullptr ? 1 : 0; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.remove(); }

private:
    HostReferenceCount references;
    // Not owned; it must outlive the plug-in's use of this object.
    SinglePointQueue* queue;
};
} // namespace korvalin::vst3host

// A minimal VST3 host written against the SDK's interfaces alone (no JUCE
// hosting code): it takes a bundle folder, loads the module inside it and
// drives the factory, component, controller, buses, activation and processing
// the way a DAW does. It checks that the module itself speaks VST3.
//
//   korvalin_vst3_host path/to/Korvalin.vst3

#include "HostObjects.h"
#include "PluginModule.h"
#include "RawStates.h"
#include "StateThreads.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace korvalin::vst3host;

namespace
{
// Used both for the processing set-up and for the test tone's phase, so the tone's frequency stays
// correct if this changes.
constexpr double sampleRate = 48000.0;
constexpr int32 blockSize = 512;
// The exact count the controller must report; adding or removing a plug-in parameter means
// changing this too.
constexpr int numParameters = 26;
constexpr double twoPi = 6.283185307179586;

// Tallies shared by every check, including those made inside checkRawComponentStates, which
// receives check itself. main's exit code is decided from these alone.
int passed = 0;
int failed = 0;

// Returns the condition so callers can gate later steps on it; runHost, for example, stops early
// when the module is not found or not loaded.
bool check (bool condition, const std::string& what)
{
    std::printf ("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    (condition ? passed : failed)++;
    return condition;
}

// Walks a null-terminated UTF-16 string and turns every code unit at or above 128 into '?'. Titles
// with non-ASCII characters therefore never equal an ASCII literal.
std::string toAscii (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += *text < 128 ? static_cast<char> (*text) : '?';
    return result;
}

/** Releases an interface pointer when it goes out of scope. */
template <typename Interface>
struct Owned
{
    Interface* pointer = nullptr;

    Owned() = default;
    Owned (const Owned&) = delete;
    Owned& operator= (const Owned&) = delete;
    ~Owned() { if (pointer != nullptr) pointer->release(); }

    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    void** out() { return reinterpret_cast<void**> (&pointer); }
};

// Succeeds only if the object is non-null, the query answers kResultOk and a pointer was actually
// written.
template <typename Interface>
bool queryFrom (FUnknown* object, Owned<Interface>& result)
{
    return object != nullptr && object->queryInterface (Interface::iid, result.out()) == kResultOk && result;
}

/** Creates one of the factory's classes and initialises it with the host context. */
template <typename Interface>
bool createInitialised (IPluginFactory& factory, const TUID cid, HostApplication& host, Owned<Interface>& result,
                        const std::string& what)
{
    // If creation fails, initialize is not attempted, so a missing class counts as one failure,
    // not two.
    if (! check (factory.createInstance (cid, Interface::iid, result.out()) == kResultOk && result, what + " created"))
        return false;

    return check (result->initialize (&host) == kResultOk, what + " initialised");
}

// The class ids are copied in here because each PClassInfo2 is local to one loop pass. The flags
// record whether each category was seen at all.
struct FactoryClasses
{
    TUID component {};
    TUID controller {};
    bool hasComponent = false;
    bool hasController = false;
};

FactoryClasses checkFactory (IPluginFactory& factory, HostApplication& host)
{
    PFactoryInfo info;
    check (factory.getFactoryInfo (&info) == kResultOk, "factory info");
    check (std::string (info.vendor) == "Brenmoor Sound", "factory vendor \"" + std::string (info.vendor) + "\"");

    // Giving the host context is optional: it happens only when the factory offers
    // IPluginFactory3, and it is not counted as a check.
    Owned<IPluginFactory3> factory3;
    if (queryFrom (&factory, factory3))
        factory3->setHostContext (&host);

    Owned<IPluginFactory2> factory2;
    check (queryFrom (&factory, factory2), "factory offers PClassInfo2");

    FactoryClasses classes;
    const auto count = factory.countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 info2;
        // Without IPluginFactory2 every class is skipped. Both flags then stay false and runHost
        // stops after this function.
        if (! factory2 || factory2->getClassInfo2 (i, &info2) != kResultOk)
            continue;

        const std::string category = info2.category;
        const std::string name = info2.name;
        const std::string label = "class \"" + category + "\"";
        check (name == "Korvalin", label + " is named \"" + name + "\"");
        check (std::string (info2.subCategories) == "Fx", label + " sub-category \"" + info2.subCategories + "\"");
        check (std::string (info2.vendor) == "Brenmoor Sound", label + " vendor \"" + info2.vendor + "\"");
        check (std::string (info2.version) == "1.1.0", label + " version \"" + info2.version + "\"");
        check (info2.cardinality == PClassInfo::kManyInstances, label + " allows any number of instances");

        // The category alone decides the role. A class of any other category is checked but not
        // recorded, and a second class of the same category overwrites the first one's id.
        if (category == kVstAudioEffectClass)
        {
            std::memcpy (classes.component, info2.cid, sizeof (TUID));
            classes.hasComponent = true;
        }
        else if (category == kVstComponentControllerClass)
        {
            std::memcpy (classes.controller, info2.cid, sizeof (TUID));
            classes.hasController = true;
        }
    }

    // Checked after the loop so the reported number covers every class, including ones whose info
    // could not be read.
    check (count == 2, "factory lists " + std::to_string (count) + " classes");
    check (classes.hasComponent, "an audio effect class");
    check (classes.hasController, "an edit controller class");
    return classes;
}

void checkBuses (Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    check (component.getBusCount (Vst::kAudio, Vst::kInput) == 1, "one audio input bus");
    check (component.getBusCount (Vst::kAudio, Vst::kOutput) == 1, "one audio output bus");
    check (component.getBusCount (Vst::kEvent, Vst::kInput) == 0, "no event input bus");
    check (component.getBusCount (Vst::kEvent, Vst::kOutput) == 0, "no event output bus");

    // The input and output buses are checked the same way; only the expected name differs between
    // them.
    for (auto [direction, name] : { std::pair { Vst::kInput, "Input" }, std::pair { Vst::kOutput, "Output" } })
    {
        Vst::BusInfo info {};
        check (component.getBusInfo (Vst::kAudio, direction, 0, info) == kResultOk
                   && toAscii (info.name) == name && info.channelCount == 2 && info.busType == Vst::kMain,
               std::string ("main stereo bus \"") + name + "\"");
    }

    check (processor.canProcessSampleSize (Vst::kSample32) == kResultTrue, "32-bit processing offered");
    check (processor.canProcessSampleSize (Vst::kSample64) != kResultTrue, "64-bit processing not offered");

    // The cases run in order, and the accepted stereo-to-stereo case must stay last. The
    // getBusArrangement check below relies on it being the arrangement left in force.
    struct Case { Vst::SpeakerArrangement in, out; bool accepted; const char* what; };
    const Case cases[] = {
        { Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true, "mono in, mono out accepted" },
        { Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false, "mono in, stereo out refused" },
        { Vst::SpeakerArr::k51, Vst::SpeakerArr::k51, false, "5.1 refused" },
        { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true, "stereo in, stereo out accepted" },
    };
    for (const auto& c : cases)
    {
        auto in = c.in;
        auto out = c.out;
        check ((processor.setBusArrangements (&in, 1, &out, 1) == kResultTrue) == c.accepted, c.what);
    }

    Vst::SpeakerArrangement arrangement = 0;
    check (processor.getBusArrangement (Vst::kOutput, 0, arrangement) == kResultOk
               && arrangement == Vst::SpeakerArr::kStereo,
           "output bus is stereo after set-up");
}

/** Checks the controller's parameters; returns the bypass parameter's id. */
Vst::ParamID checkParameters (Vst::IEditController& controller)
{
    const auto count = controller.getParameterCount();
    check (count == numParameters, "controller lists " + std::to_string (count) + " parameters");

    // A parameter whose info cannot be read is skipped entirely. It then lowers the automatable
    // count, so the check against the total fails.
    int automatable = 0;
    std::vector<Vst::ParameterInfo> bypasses;
    Vst::ParameterInfo highPass {};
    bool foundHighPass = false;

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) != kResultOk)
            continue;
        if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            ++automatable;
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypasses.push_back (info);
        if (toAscii (info.title) == "High-Pass Frequency")
        {
            highPass = info;
            foundHighPass = true;
        }
    }

    check (automatable == count, std::to_string (automatable) + " parameters are automatable");
    // Passes only when exactly one parameter carries the bypass flag; two flagged parameters fail
    // here even if one has the right title.
    check (bypasses.size() == 1 && toAscii (bypasses.front().title) == "Plugin Bypass",
           "\"Plugin Bypass\" is the one bypass parameter");

    // The value-to-text lookup runs only when the parameter was found, since highPass is otherwise
    // zero-filled.
    if (check (foundHighPass, "\"High-Pass Frequency\" is listed"))
    {
        Vst::String128 text {};
        const auto value = controller.getParamNormalized (highPass.id);
        const auto answered = controller.getParamStringByValue (highPass.id, value, text) == kResultOk;
        const auto shown = toAscii (text);
        check (answered && shown == "60 Hz", "high-pass default reads \"" + shown + "\"");
    }

    // kNoParamId tells checkProcessing to skip its bypass block.
    return bypasses.empty() ? Vst::kNoParamId : bypasses.front().id;
}

/** Two stereo channels of audio plus the bus structures that point at them. */
struct StereoBlock
{
    std::array<std::vector<float>, 2> channels { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::array<float*, 2> pointers { channels[0].data(), channels[1].data() };
    Vst::AudioBusBuffers bus;

    // A silenceFlags of zero marks neither channel as silent, so the plug-in has to treat the
    // input as real audio.
    StereoBlock()
    {
        bus.numChannels = 2;
        bus.silenceFlags = 0;
        bus.channelBuffers32 = pointers.data();
    }
};

// Measures from index from to the end; from must be below the size, or the division is by zero.
// With 512 samples and from 256, the last 256 samples are averaged.
double rms (const std::vector<float>& samples, size_t from)
{
    double sum = 0;
    for (auto i = from; i < samples.size(); ++i)
        sum += double (samples[i]) * samples[i];
    return std::sqrt (sum / double (samples.size() - from));
}

bool allFinite (const StereoBlock& block)
{
    for (const auto& channel : block.channels)
        for (auto sample : channel)
            if (! std::isfinite (sample))
                return false;
    return true;
}

// Follows the host order: activate the buses, set up processing, activate the component, then
// start processing. Teardown at the end runs in reverse.
void checkProcessing (Vst::IComponent& component, Vst::IAudioProcessor& processor, Vst::ParamID bypassId)
{
    check (component.activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk, "input bus activated");
    check (component.activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk, "output bus activated");

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    check (processor.setupProcessing (setup) == kResultOk, "processing set up at 48 kHz, 512 samples");
    check (component.setActive (true) == kResultOk, "component activated");
    const auto started = processor.setProcessing (true);
    // kNotImplemented is accepted because setProcessing is optional for a component.
    check (started == kResultOk || started == kNotImplemented, "processing started");

    StereoBlock input, output;
    // A 1 kHz tone at amplitude 0.25 on both channels. At 48 kHz one cycle is 48 samples, so the
    // block holds about 10.7 cycles, and its RMS is about 0.177.
    for (int32 i = 0; i < blockSize; ++i)
        input.channels[0][size_t (i)] = input.channels[1][size_t (i)]
            = 0.25f * float (std::sin (twoPi * 1000.0 * i / sampleRate));

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input.bus;
    data.outputs = &output.bus;

    // At the default settings a 1 kHz tone passes at its own level.
    check (processor.process (data) == kResultOk, "one block processed");
    // Only the second half is measured, so any settling at the start of the block does not weigh
    // in.
    const auto inLevel = rms (input.channels[0], blockSize / 2);
    const auto outLevel = rms (output.channels[0], blockSize / 2);
    // The 1e-9 floor keeps the logarithm defined on silent output. Silence then reads about -165
    // dB, far outside the one-decibel window.
    const auto gainDb = 20.0 * std::log10 (std::max (outLevel, 1e-9) / inLevel);
    check (allFinite (output) && std::abs (gainDb) < 1.0,
           "1 kHz passes at the default settings (" + std::to_string (gainDb) + " dB)");

    // The host's bypass switch, sent as an automation point, passes audio untouched.
    if (bypassId != Vst::kNoParamId)
    {
        // The same input block is processed again with one parameter change attached, so only the
        // bypass differs from the block above.
        SinglePointQueue bypassOn (bypassId, 0, 1.0);
        BlockParameterChanges changes (&bypassOn);
        data.inputParameterChanges = &changes;
        check (processor.process (data) == kResultOk, "block with the bypass switched on processed");
        // Compares whole vectors: all 512 samples of both channels must match exactly.
        check (output.channels == input.channels, "bypassed block is the input, sample for sample");
        // Cleared because changes and its queue are destroyed at the end of this block and data
        // would otherwise point at them.
        data.inputParameterChanges = nullptr;
    }

    // Tolerates any answer except an outright refusal, including kNotImplemented.
    check (processor.setProcessing (false) != kResultFalse, "processing stopped");
    check (component.setActive (false) == kResultOk, "component deactivated");
}

void checkState (Vst::IComponent& component, Vst::IEditController& controller)
{
    MemoryStream state;
    check (component.getState (&state) == kResultOk, "component state saved");
    const auto& bytes = state.bytes();
    // JUCE's binary XML wrapper starts with its magic number, little-endian.
    check (bytes.size() > 8 && std::string (bytes.data(), 4) == "VC2!",
           "state is the binary XML form (" + std::to_string (bytes.size()) + " bytes)");

    // getState leaves the stream at its end; without the rewind, setState would read nothing.
    state.rewind();
    check (component.setState (&state) == kResultOk, "component restores its own state");
    // A controller that keeps no state of its own may answer "not implemented".
    state.rewind();
    const auto taken = controller.setComponentState (&state);
    check (taken == kResultOk || taken == kNotImplemented, "controller takes the component state");
}

int runHost (const std::filesystem::path& bundle, HostApplication& host)
{
    const auto binary = findModuleInBundle (bundle);
    if (! check (std::filesystem::is_regular_file (binary), "module found at " + binary.string()))
        return 1;

    PluginModule module;
    std::string error;
    if (! check (module.load (binary, error), "module loaded " + error))
        return 1;

#if defined(_WIN32)
    // The entry points a host looks up differ by platform; each missing export counts as one
    // failed check.
    for (auto name : { "GetPluginFactory", "InitDll", "ExitDll" })
#else
    for (auto name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
#endif
        check (module.exports (name), std::string ("exports ") + name);

    // Without both a component and a controller class nothing further can be tested.
    auto classes = checkFactory (*module.getFactory(), host);
    if (! classes.hasComponent || ! classes.hasController)
        return 1;

    Owned<Vst::IComponent> component;
    if (! createInitialised (*module.getFactory(), classes.component, host, component, "component"))
        return 1;

    TUID controllerId {};
    check (component->getControllerClassId (controllerId) == kResultOk
               && FUnknownPrivate::iidEqual (controllerId, classes.controller),
           "component names the factory's controller class");

    Owned<Vst::IEditController> controller;
    if (! createInitialised (*module.getFactory(), classes.controller, host, controller, "controller"))
        return 1;

    // Connected in both directions, and disconnected below only if the whole connection succeeded,
    // so a half-made link is never undone.
    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    const bool connected = queryFrom (component.pointer, componentPoint) && queryFrom (controller.pointer, controllerPoint)
                        && componentPoint->connect (controllerPoint.pointer) == kResultTrue
                        && controllerPoint->connect (componentPoint.pointer) == kResultTrue;
    check (connected, "component and controller connected");

    Owned<Vst::IAudioProcessor> processor;
    // The order matters: checkProcessing leaves the component inactive, and
    // restoreStateWhileProcessing then activates it again itself. The raw-state checks before it
    // run while the component is inactive.
    if (check (queryFrom (component.pointer, processor), "component is an audio processor"))
    {
        checkBuses (*component.pointer, *processor.pointer);
        const auto bypassId = checkParameters (*controller.pointer);
        checkState (*component.pointer, *controller.pointer);
        checkRawComponentStates (*component.pointer, *controller.pointer, check, 3000);
        checkProcessing (*component.pointer, *processor.pointer, bypassId);

        // An empty string means every round passed; otherwise the problem text is appended to the
        // check's label.
        const auto problem = restoreStateWhileProcessing (*component.pointer, *controller.pointer, *processor.pointer, 300);
        check (problem.empty(), "300 state restores from a background thread while audio runs " + problem);
    }

    if (connected)
    {
        componentPoint->disconnect (controllerPoint.pointer);
        controllerPoint->disconnect (componentPoint.pointer);
    }
    // The controller is terminated before the component. Both replies are checked even when
    // earlier checks failed.
    check (controller->terminate() == kResultOk, "controller terminated");
    check (component->terminate() == kResultOk, "component terminated");
    // The return value is ignored by main. Each early return follows a failed check, so the exit
    // code still reports the failure.
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 separates a usage error from failed checks, which give 1.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE.vst3\n", argv[0]);
        return 2;
    }

    // Outlives the module: the factory keeps a reference to it until unload.
    HostApplication host;
    runHost (std::filesystem::path (argv[1]), host);

    std::printf ("%d passed, %d failed\n", passed, failed);
    // Success needs at least one passed check as well as no failures, so a run that checked
    // nothing does not pass.
    return failed == 0 && passed > 0 ? 0 : 1;
}

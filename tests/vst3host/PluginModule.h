#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <filesystem>
#include <string>

namespace korvalin::vst3host
{
/** The binary inside a VST3 bundle folder for this platform:
    Contents/x86_64-win/NAME.vst3 on Windows, Contents/<machine>-linux/NAME.so on Linux. */
std::filesystem::path findModuleInBundle (const std::filesystem::path& bundle);

/** A loaded VST3 module: the library, its entry call done, and its factory.
    The destructor releases the factory, calls the exit function and unloads. */
class PluginModule
{
public:
    PluginModule() = default;
    ~PluginModule();

    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    /** Loads the binary and calls its entry function; on failure says why in error. */
    bool load (const std::filesystem::path& binary, std::string& error);

    /** The result of GetPluginFactory (owned by this object), or null. */
    Steinberg::IPluginFactory* getFactory() const { return factory; }

    /** Whether the module exports the named function. */
    bool exports (const char* name) const;

private:
    void* symbol (const char* name) const;
    void unload();

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace korvalin::vst3host

/*
 * Loads a VST3 binary with the platform loader, calls its entry function and takes its factory.
 * Each step is recorded in handle, entered and factory, so unload undoes only what was done: it
 * releases the factory, calls the exit function if the entry succeeded, then closes the library.
 * load calls unload first, so a module object can be reloaded, and the destructor calls unload
 * last.
 */
#include "PluginModule.h"

#include <cstring>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <sys/utsname.h>
#endif

namespace korvalin::vst3host
{
namespace
{
#if defined(_WIN32)
using EntryFunction = bool (PLUGIN_API*) ();
constexpr const char* entryName = "InitDll";
constexpr const char* exitName = "ExitDll";
#else
using EntryFunction = bool (PLUGIN_API*) (void*);
constexpr const char* entryName = "ModuleEntry";
constexpr const char* exitName = "ModuleExit";
#endif
using ExitFunction = bool (PLUGIN_API*) ();
using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

// On Linux the folder is the kernel's machine name plus "-linux", for example x86_64-linux. A
// failed uname gives an empty name.
std::string architectureFolder()
{
#if defined(_WIN32)
    return "x86_64-win";
#else
    utsname name {};
    return uname (&name) == 0 ? std::string (name.machine) + "-linux" : std::string();
#endif
}

template <typename Function>
Function asFunction (void* address)
{
    // Both dlsym and GetProcAddress hand out code addresses as data pointers.
    Function function = nullptr;
    // The conversion copies bytes, and the static_assert stops any build where the two pointer
    // sizes differ.
    static_assert (sizeof (function) == sizeof (address));
    std::memcpy (&function, &address, sizeof (function));
    return function;
}
} // namespace

std::filesystem::path findModuleInBundle (const std::filesystem::path& bundle)
{
#if defined(_WIN32)
    const auto extension = ".vst3";
#else
    const auto extension = ".so";
#endif
    // For a bundle "Name.vst3" on x86_64 Linux this yields
    // Name.vst3/Contents/x86_64-linux/Name.so, since stem drops the bundle's extension.
    return bundle / "Contents" / architectureFolder() / (bundle.stem().string() + extension);
}

PluginModule::~PluginModule()
{
    unload();
}

void* PluginModule::symbol (const char* name) const
{
    if (handle == nullptr)
        return nullptr;
#if defined(_WIN32)
    auto address = GetProcAddress (static_cast<HMODULE> (handle), name);
    void* pointer = nullptr;
    static_assert (sizeof (pointer) == sizeof (address));
    std::memcpy (&pointer, &address, sizeof (pointer));
    return pointer;
#else
    return dlsym (handle, name);
#endif
}

bool PluginModule::exports (const char* name) const
{
    return symbol (name) != nullptr;
}

bool PluginModule::load (const std::filesystem::path& binary, std::string& error)
{
    unload();

#if defined(_WIN32)
    handle = LoadLibraryW (binary.wstring().c_str());
    if (handle == nullptr)
    {
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());
        return false;
    }
#else
    // RTLD_NOW resolves every undefined symbol immediately, so a missing dependency fails here
    // rather than in a later call. RTLD_LOCAL keeps the plug-in's symbols out of later lookups by
    // other libraries.
    handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = std::string ("dlopen failed: ") + dlerror();
        return false;
    }
#endif

    auto entry = asFunction<EntryFunction> (symbol (entryName));
    if (entry == nullptr)
    {
        error = std::string ("no ") + entryName + " export";
        return false;
    }

#if defined(_WIN32)
    entered = entry();
#else
    // On Linux the entry function receives the library handle.
    entered = entry (handle);
#endif
    // A failed load leaves the handle open. unload, run by the next load or by the destructor,
    // closes it.
    if (! entered)
    {
        error = std::string (entryName) + " returned false";
        return false;
    }

    auto getFactory = asFunction<FactoryFunction> (symbol ("GetPluginFactory"));
    factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        error = "GetPluginFactory is missing or returned null";
        return false;
    }

    return true;
}

void PluginModule::unload()
{
    // Order matters: the factory and the exit function are code inside the library, so both are
    // used before the library is closed.
    if (factory != nullptr)
        factory->release();
    factory = nullptr;

    if (entered)
        if (auto exit = asFunction<ExitFunction> (symbol (exitName)))
            exit();
    entered = false;

    if (handle != nullptr)
    {
#if defined(_WIN32)
        FreeLibrary (static_cast<HMODULE> (handle));
#else
        dlclose (handle);
#endif
    }
    handle = nullptr;
}
} // namespace korvalin::vst3host

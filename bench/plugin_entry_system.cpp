// The plug-in loaded by the system's loader: dlopen on Linux, LoadLibrary on
// 64-bit Windows (under Wine).
#include "plugin_entry.hpp"

#include <cstdio>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The module handle is deliberately not kept or closed, since unloading would leave the returned
// pointer dangling.
standin::MexFunction pluginEntry(const std::string& path)
{
#ifdef _WIN32
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "%s: LoadLibrary error %lu\n", path.c_str(), GetLastError());
        return nullptr;
    }
    void* const entry = reinterpret_cast<void*>(GetProcAddress(module, "mexFunction"));
#else
    // RTLD_NOW resolves every function import here, so a missing host function fails the load
    // instead of a timed call; RTLD_LOCAL keeps each plug-in's mexFunction out of the global
    // scope.
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return nullptr;
    }
    void* const entry = dlsym(handle, "mexFunction");
#endif
    if (entry == nullptr)
        std::fprintf(stderr, "%s: no mexFunction\n", path.c_str());
    // A missing entry passes through as null, which main checks.
    return reinterpret_cast<standin::MexFunction>(entry);
}

// What both Windows test hosts do with a plug-in file: load it away from its
// preferred base, so that the loader must apply its base relocations, and
// find mexFunction by name and by ordinal 1; and how they count checks.
#ifndef TESTS_WINDOWS_PLUGIN_LOADING_HPP
#define TESTS_WINDOWS_PLUGIN_LOADING_HPP

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../check_report.hpp"
#include "hostmodel.hpp"

namespace windows_host {

using host_checks::Report;

inline std::string hex(std::uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(value));
    return text;
}

struct PluginFile {
    std::string name;  // k__vfir or k__rsum
    std::string path;
    HMODULE module = nullptr;
    standin::MexFunction entry = nullptr;
    void* reservation = nullptr;  // the preferred base, kept from the plug-in
};

// The preferred base and the size of the image, from the file's PE headers,
// which must be this host's own kind (PE32 or PE32+).
inline bool preferredPlacement(const std::string& path, std::uintptr_t& base, std::size_t& size)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> head(4096);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::size_t got = static_cast<std::size_t>(file.gcount());
    IMAGE_DOS_HEADER dos;
    if (got < sizeof dos)
        return false;
    std::memcpy(&dos, head.data(), sizeof dos);
    IMAGE_NT_HEADERS nt;
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        static_cast<std::size_t>(dos.e_lfanew) + sizeof nt > got)
        return false;
    std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
        return false;
    base = static_cast<std::uintptr_t>(nt.OptionalHeader.ImageBase);
    size = nt.OptionalHeader.SizeOfImage;
    return true;
}

inline bool resolveEntry(PluginFile& plugin, Report& report)
{
    const std::string what = plugin.name + ": ";
    // Through void (*)(), which converts to any function pointer type.
    plugin.entry = reinterpret_cast<standin::MexFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(plugin.module, "mexFunction")));
    if (!report.check(plugin.entry != nullptr, what + "exports mexFunction by name"))
        return false;
    report.check(reinterpret_cast<void*>(GetProcAddress(plugin.module, MAKEINTRESOURCEA(1))) ==
                     reinterpret_cast<void*>(plugin.entry),
                 what + "ordinal 1 is mexFunction");
    return true;
}

// Loads the plug-in with its preferred base taken, so the loader has to
// move it.
inline bool loadAwayFromBase(PluginFile& plugin, Report& report)
{
    const std::string what = plugin.name + ": ";
    std::uintptr_t base = 0;
    std::size_t size = 0;
    if (!report.check(preferredPlacement(plugin.path, base, size),
                      what + "PE headers of " + plugin.path + " readable"))
        return false;
    plugin.reservation =
        VirtualAlloc(reinterpret_cast<void*>(base), size, MEM_RESERVE, PAGE_NOACCESS);
    report.check(plugin.reservation != nullptr, what + "preferred base " + hex(base) + " reserved");
    plugin.module = LoadLibraryA(plugin.path.c_str());
    if (!report.check(plugin.module != nullptr, what + "LoadLibrary(" + plugin.path +
                                                    ") failed, error " +
                                                    std::to_string(GetLastError())))
        return false;
    report.check(reinterpret_cast<std::uintptr_t>(plugin.module) != base,
                 what + "loaded away from its preferred base " + hex(base));
    return resolveEntry(plugin, report);
}

}  // namespace windows_host

#endif

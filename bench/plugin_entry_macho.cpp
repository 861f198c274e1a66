// The Intel macOS plug-in loaded by the Mach-O test loader, its imports bound
// to the stand-in host as the Mach-O test host binds them.  The x86-64 code
// runs natively, so its time per call is comparable with the .mexa64's.
#include "plugin_entry.hpp"

#include <cstdio>
#include <list>

#include "macho_loader.hpp"
#include "standin_dylibs.hpp"

standin::MexFunction pluginEntry(const std::string& path)
{
    // Images stay mapped until the program ends.
    static std::list<macho::Image> images;
    macho::Image& image = images.emplace_back();
    if (!image.load(path, macho::standinDylibs())) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), image.error().c_str());
        return nullptr;
    }
    void* const entry = image.exported("_mexFunction");
    if (entry == nullptr)
        std::fprintf(stderr, "%s: no _mexFunction in the export trie\n", path.c_str());
    return reinterpret_cast<standin::MexFunction>(entry);
}

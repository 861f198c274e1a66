// A small loader of macOS plug-in files for the tests on Linux, which has
// none: it maps a thin 64-bit MH_BUNDLE of this machine's architecture,
// applies its rebase and bind opcodes (the classic dyld information that lld
// writes at these minimum OS versions), binds every import, lazy ones
// included, at once and only from the library that the import names, and
// finds exported symbols in the export trie.
//
// What the system's loader does and this one does not: check the code
// signature, search run paths (every library is given by its install name),
// check library versions, chained fixups, threaded binds, weak and flat
// lookups, re-exports and resolver functions, initialisers, thread-local
// variables (a file that needs any of these is refused), and registering
// the file's compact unwind table with the unwinder: an exception cannot
// unwind through the loaded code here, so the test host's error call ends
// a call with longjmp.
#ifndef TESTS_MACOS_MACHO_LOADER_HPP
#define TESTS_MACOS_MACHO_LOADER_HPP

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace macho {

// One library the loaded file may import from: its install name, as the
// file's LC_LOAD_DYLIB names it, and the symbols it provides, by their
// Mach-O names (with the leading underscore of C names).
struct Library {
    std::string installName;
    std::map<std::string, void*> symbols;
};

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { unload(); }

    // Maps the file and binds its imports to `libraries`.  On failure
    // returns false with the reason in error(), and nothing stays mapped.
    bool load(const std::string& path, const std::vector<Library>& libraries);
    void unload();

    // The address of an exported symbol (by its Mach-O name), or null.
    void* exported(const std::string& name) const;

    const std::string& error() const { return error_; }

private:
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    unsigned char* base_ = nullptr;  // each segment lies at base_ + its vmaddr
    unsigned char* header_ = nullptr;  // the mach header: the export trie's origin
    std::vector<unsigned char> trie_;
    std::string error_;
};

}  // namespace macho

#endif

// The stand-in host offered to the macOS plug-ins as the libraries they
// import from, for the Mach-O test loader: libmx.dylib is the stand-in array
// model, libmex.dylib the error call of whichever plug-in call the program
// links (the one that long-jumps: nothing here can unwind through the loaded
// code), and libSystem.B.dylib the one system function the linker requires,
// the lazy binder, which must never be called since the loader binds every
// import at once.  libmx.dylib comes first and libmex.dylib second.
#ifndef TESTS_MACOS_STANDIN_DYLIBS_HPP
#define TESTS_MACOS_STANDIN_DYLIBS_HPP

#include <vector>

#include "macho_loader.hpp"

namespace macho {

std::vector<Library> standinDylibs();

}  // namespace macho

#endif

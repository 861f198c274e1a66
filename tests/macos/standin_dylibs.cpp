/*
 * Builds the import tables for the Mach-O loader, pairing each symbol name with the address of a
 * function linked into this program.
 */
#include "standin_dylibs.hpp"

#include <cstdio>
#include <cstdlib>

#include "hostmodel.hpp"

namespace {

// What the plug-ins' stubs would call for an import not yet bound.
extern "C" void lazyBinderCalled()
{
    // stderr is unbuffered, so the message gets out although abort need not flush streams.
    std::fprintf(stderr, "a plug-in called dyld_stub_binder\n");
    std::abort();
}

template <typename F>
void* address(F* function)
{
    // No implicit conversion leads from a function pointer to void*, hence the cast.
    return reinterpret_cast<void*>(function);
}

}  // namespace

namespace macho {

std::vector<Library> standinDylibs()
{
    // Keys are Mach-O names: mxGetPr becomes _mxGetPr, but dyld_stub_binder has no underscore.
    return {{"@rpath/libmx.dylib",
             {{"_mxGetPr", address(mxGetPr)},
              {"_mxGetM", address(mxGetM)},
              {"_mxGetN", address(mxGetN)},
              {"_mxGetNumberOfElements", address(mxGetNumberOfElements)},
              {"_mxGetScalar", address(mxGetScalar)},
              {"_mxIsDouble", address(mxIsDouble)},
              {"_mxIsComplex", address(mxIsComplex)},
              {"_mxIsSparse", address(mxIsSparse)}}},
            {"@rpath/libmex.dylib", {{"_mexErrMsgTxt", address(mexErrMsgTxt)}}},
            {"/usr/lib/libSystem.B.dylib", {{"dyld_stub_binder", address(lazyBinderCalled)}}}};
}

}  // namespace macho

// The 64-bit Windows test host.  Usage: mexw64_host.exe DIST_DIR DIGEST_FILE
//
// The plug-ins import the host functions from libmx.dll and libmex.dll.
// This program loads the stand-ins of both (the stand-in array model, and
// the plug-in call whose error call throws a C++ exception), so those
// imports resolve to them.  For each .mexw64 in DIST_DIR: load it with its
// preferred base taken, so that the loader must apply its base relocations;
// find mexFunction by name; run the shared case tables (the rows of the
// x86-64 builds) and the sweeps against the reference loops, with guard
// words around every argument.  A refused call comes back here only if the
// error call's exception can unwind through the plug-in's frames.
//
// Every call's digest goes to DIGEST_FILE, in the order in which the Linux
// gateway tests make the same calls, so that they can check that the
// .mexa64 files give the same bits.  One line per failed check, then a
// summary; the exit status is 1 if any check failed.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cpu_features.hpp"
#include "gateway_cases.hpp"
#include "hostmodel.hpp"
#include "../host_tables.hpp"
#include "plugin_loading.hpp"
#include "sweep_calls.hpp"

namespace {

using cases::GatewayCase;
using windows_host::PluginFile;
using windows_host::Report;

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mexw64_host.exe DIST_DIR DIGEST_FILE\n");
        return 2;
    }
    const std::string dist = argv[1];
    std::ofstream digests(argv[2], std::ios::binary);
    Report report;
    report.check(static_cast<bool>(digests), std::string("cannot write ") + argv[2]);
    std::printf("mexw64_host: this processor %s the AVX2 path\n",
                platform::cpuHasAvx2() ? "runs" : "does not run");

    struct Tables {
        const char* name;
        std::vector<GatewayCase> shared, swept;
    };
    const Tables tables[] = {{"k__vfir", cases::vfirCases(), sweep::vfirCalls()},
                             {"k__rsum", cases::rsumCases(), sweep::rsumCalls()}};
    for (const Tables& t : tables) {
        PluginFile plugin;
        plugin.name = t.name;
        plugin.path = dist + "/" + t.name + ".mexw64";
        if (!windows_host::loadAwayFromBase(plugin, report))
            continue;
        host_checks::runTable(plugin.name, plugin.entry, t.shared, digests, report);
        host_checks::runTable(plugin.name, plugin.entry, t.swept, digests, report);
        report.check(FreeLibrary(plugin.module) != 0, plugin.name + ": FreeLibrary");
        if (plugin.reservation)
            VirtualFree(plugin.reservation, 0, MEM_RELEASE);
    }
    digests.close();
    report.check(static_cast<bool>(digests), std::string("error writing ") + argv[2]);
    std::printf("mexw64_host: %d checks, %d failed\n", report.checks(), report.failures());
    return report.failures() == 0 ? 0 : 1;
}

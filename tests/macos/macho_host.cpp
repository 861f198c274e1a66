// The macOS plug-ins' test host on Linux.  Usage:
//   macho_host DIST_DIR SUFFIX DIGEST_FILE [PATH_PROBE]
// SUFFIX is .mexmaci64 (built for x86-64, run here natively or under
// qemu-x86_64) or .mexmaca64 (run under qemu-aarch64, this host then built
// for aarch64).
//
// For each plug-in DIST_DIR/<name>SUFFIX: load it with the Mach-O test
// loader, whose libraries are the stand-in host (libmx.dylib: the stand-in
// array model; libmex.dylib: the error call that long-jumps back to the
// call, since nothing here can unwind through the plug-in's frames) and the
// one system function the linker requires, which must never be called;
// find mexFunction in the export trie; run the shared case tables (the rows
// of the 64-bit builds) and the sweeps against the reference loops, with
// guard words around every argument.
//
// Every call's digest goes to DIGEST_FILE, in the order in which the Linux
// gateway tests make the same calls, so that they can check that the
// .mexa64 files give the same bits.
//
// PATH_PROBE, the flavour's kernels in a bundle of the tests'
// (vfir_path_probe.cpp), shows the path an ordinary call takes there, which
// the plug-ins' results cannot: on each shape of ordinary_vfir_calls.hpp,
// the widest of the flavour's table that this processor runs, or for a
// call too small to ask the processor, the widest that needs no asking.
//
// One line per failed check, then a summary; the exit status is 1 if any
// check failed.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include "cpu_features.hpp"
#endif
#include "gateway_cases.hpp"
#include "../host_tables.hpp"
#include "hostmodel.hpp"
#include "macho_loader.hpp"
#include "../ordinary_vfir_calls.hpp"
#include "standin_dylibs.hpp"
#include "sweep_calls.hpp"

namespace {

using cases::GatewayCase;

using host_checks::Report;
using host_checks::runTable;

void checkPathChoice(const std::string& probePath, const std::vector<macho::Library>& libraries,
                     Report& report)
{
    macho::Image probe;
    if (!report.check(probe.load(probePath, libraries), probePath + ": " + probe.error()))
        return;
    auto* const entry = reinterpret_cast<standin::MexFunction>(probe.exported("_mexFunction"));
    if (!report.check(entry != nullptr, probePath + ": no _mexFunction in the export trie"))
        return;
    for (const ordinary_vfir_calls::Shape& s : ordinary_vfir_calls::shapes) {
        const auto n = static_cast<std::size_t>(s.n);
        const standin::Array out = standin::makeRow(std::vector<double>(n, 0.5));
        const standin::Array signal = standin::makeRow(std::vector<double>(n, 0.25));
        const standin::Array bank = standin::makeDouble(
            {static_cast<std::size_t>(s.rows), static_cast<std::size_t>(s.taps)},
            std::vector<double>(static_cast<std::size_t>(s.rows) * s.taps, 2.0));
        const standin::Array select = standin::makeRow(std::vector<double>(n, 1.0));
        const standin::Array shift = standin::makeScalar(s.shift);
        const standin::Array result = standin::makeRow(std::vector<double>(4, -1.0));
        const mxArray* const prhs[] = {out.get(), signal.get(), bank.get(), select.get(),
                                       shift.get(), result.get()};
        standin::callPlugin(entry, 0, 6, prhs);
        const std::vector<double> r = standin::contents(*result);
        const double widest = s.asks ? r[1] : r[2];
        const std::string call = "N=" + std::to_string(s.n) + " A=" + std::to_string(s.rows) +
                                 " K=" + std::to_string(s.taps) + " S=" + std::to_string(s.shift);
        report.check(r[3] == 1, probePath + ": the table does not go from the plain loop up");
        report.check(r[0] == widest, probePath + ": " + call + " takes path " +
                                         std::to_string(static_cast<int>(r[0])) +
                                         " of the table, not its widest that " +
                                         (s.asks ? "runs here, " : "needs no asking, ") +
                                         std::to_string(static_cast<int>(widest)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: macho_host DIST_DIR SUFFIX DIGEST_FILE [PATH_PROBE]\n");
        return 2;
    }
    const std::string dist = argv[1], suffix = argv[2];
    std::ofstream digests(argv[3], std::ios::binary);
    Report report;
    report.check(static_cast<bool>(digests), std::string("cannot write ") + argv[3]);
#if defined(__x86_64__)
    std::printf("macho_host: this processor %s the AVX2 path\n",
                platform::cpuHasAvx2() ? "runs" : "does not run");
#endif

    struct Tables {
        const char* name;
        std::vector<GatewayCase> shared, swept;
    };
    const Tables tables[] = {{"k__vfir", cases::vfirCases(), sweep::vfirCalls()},
                             {"k__rsum", cases::rsumCases(), sweep::rsumCalls()}};
    const std::vector<macho::Library> libraries = macho::standinDylibs();
    for (const Tables& t : tables) {
        const std::string name = t.name;
        // Each import resolves only from the library it names: with the
        // error call offered by libmx.dylib instead of libmex.dylib, the
        // load must fail.
        std::vector<macho::Library> misplaced = libraries;
        misplaced[0].symbols.insert(*misplaced[1].symbols.begin());
        misplaced[1].symbols.clear();
        macho::Image refused;
        report.check(!refused.load(dist + "/" + name + suffix, misplaced)
                         && refused.error() == "@rpath/libmex.dylib has no _mexErrMsgTxt",
                     name + suffix + ": loaded with the error call in the wrong library ("
                         + refused.error() + ")");
        macho::Image image;
        if (!report.check(image.load(dist + "/" + name + suffix, libraries),
                          name + suffix + ": " + image.error()))
            continue;
        auto* const entry = reinterpret_cast<standin::MexFunction>(image.exported("_mexFunction"));
        if (!report.check(entry != nullptr, name + suffix + ": no _mexFunction in the export trie"))
            continue;
        report.check(image.exported("_mexFunctio") == nullptr
                         && image.exported("mexFunction") == nullptr,
                     name + suffix + ": the export trie finds names it does not hold");
        runTable(name, entry, t.shared, digests, report);
        runTable(name, entry, t.swept, digests, report);
    }
    if (argc == 5)
        checkPathChoice(argv[4], libraries, report);
    digests.close();
    report.check(static_cast<bool>(digests), std::string("error writing ") + argv[3]);
    std::printf("macho_host: %d checks, %d failed\n", report.checks(), report.failures());
    return report.failures() == 0 ? 0 : 1;
}

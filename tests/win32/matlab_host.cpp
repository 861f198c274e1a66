// The Windows test host.  It is named matlab.exe and exports the host
// functions, so the plug-ins' imports from matlab.exe resolve to this
// stand-in when they are loaded.  Usage: matlab.exe DIST_DIR
//
// For each DLL in DIST_DIR: load it at an address other than its preferred
// base, so that the loader must apply its base relocations; find
// mexFunction by name and by ordinal 1; read the string table; check that
// the caller removes the entry point's arguments.  Then, under the x87
// control words 0x027F (double precision) and 0x037F (extended precision)
// set by this host: the shared case tables, this platform's own tables and
// a sweep against the reference loops, checking after every call that the
// control word is as the host set it, the register stack is empty and the
// guard words around every argument are intact; and the conversion rows
// under the three directed rounding modes; and k__vfir on a Bank of
// 18,000,000 elements that ends right before a page that may not be read,
// under single precision control (0x007F) as well.
// Finally unload, reload at the preferred base and call once more.
//
// One line per failed check, then a summary; the exit status is 1 if any
// check failed.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gateway_cases.hpp"
#include "hostmodel.hpp"
#include "plugin_loading.hpp"
#include "precision_cases.hpp"
#include "x87.hpp"

// Calls entry(nlhs, plhs, nrhs, prhs) and returns how many bytes of its
// arguments the callee removed from the stack: 0 when the caller removes
// them (cdecl), 16 for a callee that pops them itself (stdcall).
extern "C" int bytesPoppedByCallee(standin::MexFunction entry, int nlhs, mxArray** plhs,
                                   int nrhs, const mxArray** prhs);
__asm__(".text\n"
        ".globl _bytesPoppedByCallee\n"
        "_bytesPoppedByCallee:\n"
        "    pushl %ebp\n"
        "    movl %esp, %ebp\n"
        "    pushl %ebx\n"
        "    pushl 24(%ebp)\n"
        "    pushl 20(%ebp)\n"
        "    pushl 16(%ebp)\n"
        "    pushl 12(%ebp)\n"
        "    movl %esp, %ebx\n"
        "    call *8(%ebp)\n"
        "    movl %esp, %eax\n"
        "    subl %ebx, %eax\n"
        "    movl -4(%ebp), %ebx\n"
        "    movl %ebp, %esp\n"
        "    popl %ebp\n"
        "    ret\n");

namespace {

using cases::GatewayCase;
using x87::Arithmetic;
using x87cases::Plugin;

using windows_host::Report;
using windows_host::hex;

struct LoadedPlugin : windows_host::PluginFile {
    Plugin which;
};

void checkStrings(const LoadedPlugin& plugin, Report& report)
{
    for (unsigned id = 96; id <= 111; ++id) {
        const std::string expected = id == 100 ? "MATLAB 5.2 native" : id == 101 ? "not inlined" : "";
        char text[64] = {};
        const int length = LoadStringA(plugin.module, id, text, sizeof text);
        const std::string got(text, static_cast<std::size_t>(std::max(length, 0)));
        report.check(got == expected, plugin.name + ": string " + std::to_string(id) + " is \"" +
                                          got + "\", expected \"" + expected + "\"");
    }
}

// What one call did, besides its outcome.
struct Observed {
    standin::CallOutcome outcome;
    std::uint16_t wordAfter = 0;
    bool stackEmpty = false;
};

Observed callUnder(std::uint16_t word, const LoadedPlugin& plugin, int nlhs, cases::Call& call)
{
    const std::uint16_t hostWord = x87::controlWord();
    Observed seen;
    x87::setControlWord(word);
    seen.outcome = standin::callPlugin(plugin.entry, nlhs, static_cast<int>(call.prhs.size()),
                                       call.prhs.data());
    seen.wordAfter = x87::controlWord();
    seen.stackEmpty = x87::stackEmpty();
    x87::setControlWord(hostWord);
    return seen;
}

// Makes the call built from row c under the given control word and checks
// it against the row.
void runBuiltCall(const LoadedPlugin& plugin, const GatewayCase& c, cases::Call& call,
                  std::uint16_t word, Report& report)
{
    const std::string what = plugin.name + " [" + hex(word) + "] " + c.name + ": ";
    const std::vector<double> before = cases::outValues(call);
    const Observed seen = callUnder(word, plugin, c.nlhs, call);

    report.check(seen.wordAfter == word,
                 what + "control word " + hex(seen.wordAfter) + " after the call");
    report.check(seen.stackEmpty, what + "x87 register stack not empty after the call");
    const std::string problems = cases::mismatch(c, before, call, seen.outcome);
    report.check(problems.empty(), what + problems);
}

// Runs one row of a case table under the given control word.
void runRow(const LoadedPlugin& plugin, const GatewayCase& c, std::uint16_t word, Report& report)
{
    cases::Call call = cases::buildCall(c, cases::Guards::around);
    runBuiltCall(plugin, c, call, word, report);
}

std::vector<GatewayCase> sharedRows(Plugin which)
{
    return which == Plugin::vfir ? cases::vfirCases() : cases::rsumCases();
}

std::vector<std::string> rowsAtDoubleOnly(Plugin which)
{
    return which == Plugin::vfir ? x87cases::vfirRowsAtDoubleOnly()
                                 : x87cases::rsumRowsAtDoubleOnly();
}

std::vector<double> reference(Plugin which, Arithmetic arithmetic, std::uint16_t word,
                              const std::vector<cases::ArgumentArray>& args)
{
    const std::uint16_t hostWord = x87::controlWord();
    x87::setControlWord(word);
    std::vector<double> out = which == Plugin::vfir ? x87::vfirReference(arithmetic, args)
                                                    : x87::rsumReference(arithmetic, args);
    x87::setControlWord(hostWord);
    return out;
}

void runSharedTable(const LoadedPlugin& plugin, std::uint16_t word, Report& report)
{
    const std::vector<std::string> doubleOnly = rowsAtDoubleOnly(plugin.which);
    for (const GatewayCase& c : sharedRows(plugin.which)) {
        if (!cases::appliesTo(c, cases::Platform::x87))
            continue;
        const bool holdsHere = word == x87::doublePrecision ||
                               std::find(doubleOnly.begin(), doubleOnly.end(), c.name) ==
                                   doubleOnly.end();
        if (holdsHere)
            runRow(plugin, c, word, report);
    }
    for (const GatewayCase& c : x87cases::conversionCases(plugin.which))
        runRow(plugin, c, word, report);
}

// The conversions truncate whatever rounding mode the host has set, and
// leave that mode as it was.
void runUnderDirectedRounding(const LoadedPlugin& plugin, Report& report)
{
    for (unsigned word : x87cases::directedRoundingWords())
        for (const GatewayCase& c : x87cases::conversionCases(plugin.which))
            runRow(plugin, c, static_cast<std::uint16_t>(word), report);
}

void runPrecisionCases(const LoadedPlugin& plugin, std::uint16_t word, Report& report)
{
    const bool extended = word == x87::extendedPrecision;
    for (const x87cases::PrecisionCase& p : x87cases::precisionCases()) {
        if (p.plugin != plugin.which)
            continue;
        GatewayCase c;
        c.name = p.name;
        c.args = p.args;
        c.out = extended ? p.underExtended : p.underDouble;
        runRow(plugin, c, word, report);

        const std::string what = plugin.name + " [" + hex(word) + "] " + p.name + ": ";
        if (p.byReference) {
            const auto stored = reference(p.plugin, Arithmetic::x87StoredEachTime, word, p.args);
            report.check(cases::sameValues(stored, c.out),
                         what + "reference loop gives " + cases::describe(stored));
            const auto ieee = reference(p.plugin, Arithmetic::ieeeDouble, word, p.args);
            report.check(cases::sameValues(ieee, p.underDouble),
                         what + "IEEE double reference gives " + cases::describe(ieee));
        }
        if (p.provesStore && extended) {
            const auto kept = reference(p.plugin, Arithmetic::x87KeptInRegister, word, p.args);
            report.check(!cases::sameValues(kept, c.out),
                         what + "a sum kept in a register gives the same " +
                             cases::describe(kept) + ", so the row proves nothing");
        }
    }
}

void runSweep(const LoadedPlugin& plugin, std::uint16_t word, Report& report)
{
    const bool extended = word == x87::extendedPrecision;
    int unlikeRegister = 0;  // calls where a sum kept in a register differs
    int unlikeIeee = 0;      // calls where the x87 result differs from IEEE double
    for (const x87cases::SweepCall& s : x87cases::sweep()) {
        if (s.plugin != plugin.which)
            continue;
        const auto stored = reference(s.plugin, Arithmetic::x87StoredEachTime, word, s.args);
        const auto ieee = reference(s.plugin, Arithmetic::ieeeDouble, word, s.args);
        const auto kept = reference(s.plugin, Arithmetic::x87KeptInRegister, word, s.args);
        GatewayCase c;
        c.name = s.name;
        c.args = s.args;
        c.out = stored;
        runRow(plugin, c, word, report);
        if (!extended)
            report.check(cases::sameValues(stored, ieee),
                         plugin.name + " [" + hex(word) + "] " + s.name +
                             ": at double precision the x87 reference differs from IEEE double");
        unlikeRegister += !cases::sameValues(kept, stored);
        unlikeIeee += !cases::sameValues(ieee, stored);
    }
    if (extended) {
        const std::string what = plugin.name + " [" + hex(word) + "] sweep: ";
        report.check(unlikeRegister > 0,
                     what + "no call tells a stored sum from one kept in a register");
        report.check(unlikeIeee > 0, what + "no call differs from IEEE double");
    }
}

// The large Bank of x87cases::largeBankCalls(): its last element lies right
// before a page reserved with no access, so a read past the end faults.
std::shared_ptr<double[]> guardedLargeBank()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t bytes = std::size_t{x87cases::largeBankElements} * sizeof(double);
    const std::size_t committed = (bytes + page - 1) / page * page;
    char* const base =
        static_cast<char*>(VirtualAlloc(nullptr, committed + page, MEM_RESERVE, PAGE_NOACCESS));
    if (!base || !VirtualAlloc(base, committed, MEM_COMMIT, PAGE_READWRITE))
        return nullptr;
    double* const bank = reinterpret_cast<double*>(base + committed - bytes);
    const std::vector<double> tail = x87cases::largeBankTail();
    std::copy(tail.begin(), tail.end(), bank + x87cases::largeBankElements - tail.size());
    return std::shared_ptr<double[]>(bank, [base](double*) { VirtualFree(base, 0, MEM_RELEASE); });
}

// k__vfir on views of the large Bank whose element indices lie beyond 2^24,
// against the reference that forms and clamps the index as the plug-in
// must.  Under single precision the index sum rounds and some terms need
// the clamp (the first call would read one element past the Bank without
// it); under double and extended precision none does.
void runLargeBank(const LoadedPlugin& plugin, const std::shared_ptr<double[]>& bank,
                  std::uint16_t word, Report& report)
{
    if (plugin.which != Plugin::vfir)
        return;
    const std::string what = plugin.name + " [" + hex(word) + "] large Bank: ";
    if (!report.check(bank != nullptr, what + "reserving the guarded Bank failed"))
        return;
    const std::vector<x87cases::LargeBankCall> calls = x87cases::largeBankCalls();
    int clampedTerms = 0;
    for (std::size_t t = 0; t < calls.size(); ++t) {
        const x87cases::LargeBankCall& l = calls[t];
        const std::uint16_t hostWord = x87::controlWord();
        x87::setControlWord(word);
        int clamped = 0;
        const std::vector<double> expected =
            x87::vfirClampedReference(l.out, l.signal.data(), bank.get(), l.rows, l.taps,
                                      l.select.data(), l.shift, clamped);
        // The first call's one term, Out(1) + Signal(1) * Bank(3, K), the
        // last element, at this precision.
        const double last = bank[std::size_t(l.rows) * std::size_t(l.taps) - 1];
        volatile long double term = static_cast<long double>(l.signal[0]) * last;
        volatile double lastTerm = static_cast<double>(l.out[0] + term);
        x87::setControlWord(hostWord);
        clampedTerms += clamped;
        if (t == 0) {
            // Its index sum 3*(K-1) + 2 = 17999999 rounds to 18000000, one
            // past the Bank, at 24 bits.
            report.check(expected == std::vector<double>{lastTerm} &&
                             clamped == (word == x87::singlePrecision ? 1 : 0),
                         what + l.name + ": the reference gives " + cases::describe(expected) +
                             " with " + std::to_string(clamped) + " clamped terms");
        }

        GatewayCase c;
        c.name = "large Bank " + l.name;
        c.args = {cases::row(l.out), cases::row(l.signal),
                  cases::huge({std::size_t(l.rows), std::size_t(l.taps)}), cases::row(l.select),
                  cases::scalar(l.shift)};
        c.out = expected;
        cases::Call call = cases::buildCall(c, cases::Guards::around);
        call.arrays[2]->storage = bank;
        call.arrays[2]->capacity = std::size_t(l.rows) * std::size_t(l.taps);
        runBuiltCall(plugin, c, call, word, report);
    }
    if (word == x87::singlePrecision)
        report.check(clampedTerms > 0, what + "no term needed the clamp, so the sweep proves nothing");
    else
        report.check(clampedTerms == 0, what + std::to_string(clampedTerms) +
                                            " terms left their column at this precision");
}

// The first row of the shared table that returns normally.
GatewayCase firstReturningRow(Plugin which)
{
    for (const GatewayCase& c : sharedRows(which))
        if (c.message.empty() && !c.args.empty() && cases::appliesTo(c, cases::Platform::x87))
            return c;
    return {};
}

// One successful call through a thunk that watches the stack pointer (not
// through callPlugin: the call must not refuse).
void checkCallerCleans(const LoadedPlugin& plugin, Report& report)
{
    const GatewayCase c = firstReturningRow(plugin.which);
    if (!report.check(!c.args.empty(), plugin.name + ": a shared row that returns normally"))
        return;
    cases::Call call = cases::buildCall(c);
    mxArray* plhs[1] = {};
    const int popped = bytesPoppedByCallee(plugin.entry, c.nlhs, plhs,
                                           static_cast<int>(call.prhs.size()), call.prhs.data());
    report.check(popped == 0, plugin.name + ": mexFunction removed " + std::to_string(popped) +
                                  " bytes of its arguments; the caller must remove them");
    report.check(cases::sameValues(standin::contents(*call.arrays[0]), c.out),
                 plugin.name + ": " + c.name + " through the stack-watching call");
}

// After unloading: loaded again where it likes, it still computes.
void checkReload(LoadedPlugin& plugin, Report& report)
{
    report.check(FreeLibrary(plugin.module) != 0, plugin.name + ": FreeLibrary");
    if (plugin.reservation)
        VirtualFree(plugin.reservation, 0, MEM_RELEASE);
    plugin.module = LoadLibraryA(plugin.path.c_str());
    if (!report.check(plugin.module != nullptr, plugin.name + ": loaded again") ||
        !windows_host::resolveEntry(plugin, report))
        return;
    runRow(plugin, firstReturningRow(plugin.which), x87::doublePrecision, report);
    checkStrings(plugin, report);
    report.check(FreeLibrary(plugin.module) != 0, plugin.name + ": FreeLibrary after reload");
}

// The rows the shared tables run at double precision only must exist.
void checkDoubleOnlyNames(Plugin which, Report& report)
{
    const std::vector<GatewayCase> rows = sharedRows(which);
    for (const std::string& name : rowsAtDoubleOnly(which))
        report.check(std::any_of(rows.begin(), rows.end(),
                                 [&](const GatewayCase& c) { return c.name == name; }),
                     "no shared row named \"" + name + "\" to leave out at extended precision");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: matlab.exe DIST_DIR\n");
        return 2;
    }
    const std::string dist = argv[1];
    Report report;
    const std::shared_ptr<double[]> largeBank = guardedLargeBank();
    std::vector<LoadedPlugin> plugins = {{{"k__vfir", dist + "/k__vfir.dll"}, Plugin::vfir},
                                         {{"k__rsum", dist + "/k__rsum.dll"}, Plugin::rsum}};
    for (LoadedPlugin& plugin : plugins) {
        checkDoubleOnlyNames(plugin.which, report);
        if (!windows_host::loadAwayFromBase(plugin, report))
            continue;
        checkStrings(plugin, report);
        checkCallerCleans(plugin, report);
        for (std::uint16_t word : {x87::doublePrecision, x87::extendedPrecision}) {
            runSharedTable(plugin, word, report);
            runPrecisionCases(plugin, word, report);
            runSweep(plugin, word, report);
        }
        for (std::uint16_t word :
             {x87::singlePrecision, x87::doublePrecision, x87::extendedPrecision})
            runLargeBank(plugin, largeBank, word, report);
        runUnderDirectedRounding(plugin, report);
        checkReload(plugin, report);
    }
    std::printf("matlab.exe: %d checks, %d failed\n", report.checks(), report.failures());
    return report.failures() == 0 ? 0 : 1;
}

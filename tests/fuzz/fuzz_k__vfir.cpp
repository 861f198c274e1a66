// Fuzz target for the k__vfir gateway, linked with its kernel and the
// stand-in host.  Every call is checked against a model of the gateway
// written from its rules: the refusal its checks give first, in the order
// of the gateway's table, with every storage block unchanged; or, for a call
// that runs, every block equal bit for bit to the reference loop run on a
// copy with the same sharing.  A call that runs is then run again on each
// kernel path the storage allows, straight on fresh copies, so that the
// paths this processor would not pick are checked on the same inputs.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_call.hpp"
#include "reference_model.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace fuzzcall;

enum { OUT, SIGNAL, BANK, SELECT, SHIFT };

const std::size_t kernelLimit = 2147483648u;  // counts must lie below 2^31

// The kernel's arguments, for a call that gets as far as the kernel.
// `unmodelled`: the call would read the elements of an array that has none
// stored, so it is not made.
struct KernelCall {
    bool runs = false;
    std::int32_t n = 0, rows = 0, taps = 0, shift = 0;
    bool unmodelled = false;
};

// The message the gateway must give, or "" after running the reference on
// the model memory (which may still end in the selector message).
std::string expectedOutcome(const DecodedCall& call, ModelMemory& memory, KernelCall& kernel)
{
    const std::size_t nrhs = call.prhs.size();
    if (nrhs != 5)
        return "K__VFIR requires five input arguments.";
    if (call.nlhs > 0)
        return "K__VFIR requires zero output arguments.";

    const char* const names[] = {"Out", "Signal", "Bank", "Select"};
    for (int a = OUT; a <= SELECT; ++a)
        if (!isRealFullDouble(*call.prhs[a]))
            return std::string("K__VFIR: ") + names[a] + " must be a real double array.";

    const mxArray& out = *call.prhs[OUT];
    const mxArray& bank = *call.prhs[BANK];
    const std::size_t n = columnsOf(out), rows = rowsOf(bank), taps = columnsOf(bank);
    bool tooLarge = n >= kernelLimit || rows >= kernelLimit || taps >= kernelLimit;
    for (int a = OUT; a <= SELECT; ++a)
        tooLarge = tooLarge || elementsOf(*call.prhs[a]) >= kernelLimit;
    if (!tooLarge && static_cast<unsigned __int128>(rows) * taps >= kernelLimit)
        tooLarge = true;
    if (tooLarge)
        return "K__VFIR: arrays of 2^31 or more elements are not supported.";

    const double shift = scalarOf(*call.prhs[SHIFT]);
    if (!truncatesIntoInt32(shift))
        return "K__VFIR: Shift must be finite and within the 32-bit integer range.";

    const std::string badSelector =
        "K__VFIR: each Select value must lie between 1 and the number of rows of Bank.";
    if (n >= 1 && taps >= 1) {
        if (elementsOf(out) < n)
            return "K__VFIR: Out must hold at least as many elements as it has columns.";
        if (elementsOf(*call.prhs[SIGNAL]) < n)
            return "K__VFIR: Signal must have at least as many elements as Out has columns.";
        if (elementsOf(*call.prhs[SELECT]) < n)
            return "K__VFIR: Select must have at least as many elements as Out has columns.";
        for (int a = OUT; a <= SELECT; ++a)
            if (lacksStorage(*call.prhs[a])) {
                kernel.unmodelled = true;
                return "";
            }
        const double* select = memory.data(SELECT);
        for (std::size_t i = 0; i < n; ++i)
            if (std::isnan(select[i]) || select[i] < 1.0 || select[i] > static_cast<double>(rows))
                return badSelector;
    }

    kernel = {true, static_cast<std::int32_t>(n), static_cast<std::int32_t>(rows),
              static_cast<std::int32_t>(taps), static_cast<std::int32_t>(std::trunc(shift))};
    const bool complete = reference::vfir(
        memory.data(OUT), static_cast<std::int64_t>(n), memory.data(SIGNAL), memory.data(BANK),
        static_cast<std::int64_t>(rows), static_cast<std::int64_t>(taps), memory.data(SELECT),
        static_cast<std::int64_t>(std::trunc(shift)));
    return complete ? "" : badSelector;
}

const QueryList vfirQueries = {{"mxGetPr", OUT},   {"mxGetN", OUT},  {"mxGetPr", SIGNAL},
                               {"mxGetPr", BANK},  {"mxGetM", BANK}, {"mxGetN", BANK},
                               {"mxGetPr", SELECT}, {"mxGetScalar", SHIFT}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DecodedCall call = decode(data, size);
    ModelMemory memory(call);
    const ModelMemory before(call);
    KernelCall kernel;
    const std::string expected = expectedOutcome(call, memory, kernel);
    if (kernel.unmodelled)
        return 0;
    const bool countsRefused = call.prhs.size() != 5 || call.nlhs > 0;
    checkCall(call, mexFunction, vfirQueries, countsRefused, expected, memory);
    if (!kernel.runs)
        return 0;

    // The vector paths skip the per-term re-reads, so they may only run
    // where Out shares storage with no input.
    const mxArray& outArray = *call.prhs[OUT];
    const bool shared = sameStorage(outArray, *call.prhs[SIGNAL]) ||
                        sameStorage(outArray, *call.prhs[BANK]) ||
                        sameStorage(outArray, *call.prhs[SELECT]);
    const VfirStatus want = expected.empty() ? VfirStatus::complete : VfirStatus::selectorOutOfRange;
    for (const VfirPathEntry& entry : vfirPaths) {
        const VfirPath path = entry.path;
        const char* const name = entry.name;
        if ((path != VfirPath::plain && shared) || !vfirPathRuns(path))
            continue;
        ModelMemory m = before;
        const std::optional<VfirStatus> status =
            vfirAccumulateOnPath(path, m.data(OUT), kernel.n, m.data(SIGNAL), m.data(BANK),
                                 kernel.rows, kernel.taps, m.data(SELECT), kernel.shift);
        const std::string difference = m.differenceFrom(memory);
        if (status != want || !difference.empty())
            mismatch(call, std::string("kernel path ") + name + ": " +
                               (difference.empty() ? "wrong status" : difference));
    }
    return 0;
}

// Fuzz target for the k__rsum gateway, linked with its kernel and the
// stand-in host.  Every call is checked against a model of the gateway
// written from its rules: the refusal its checks give first, in the order
// of the gateway's table, with every storage block unchanged; or, for a call
// that runs, every block equal bit for bit to the reference recursion run on
// a copy.  A call that runs is then run again on each kernel path, straight
// on fresh copies, so that the path this processor would not pick is checked
// on the same inputs.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_call.hpp"
#include "reference_model.hpp"
#include "rsum_paths.hpp"

namespace {

using namespace fuzzcall;

enum { OUT, SIGNAL, WIDTH, AHEAD, OPTION };

const std::size_t kernelLimit = 2147483648u;  // counts must lie below 2^31

// The kernel's arguments, for a call that gets as far as the kernel.
// `unmodelled`: the call would read or write the elements of an array that
// has none stored, so it is not made.
struct KernelCall {
    bool runs = false;
    std::int32_t n = 0, width = 0, ahead = 0;
    bool unmodelled = false;
};

std::string expectedOutcome(const DecodedCall& call, ModelMemory& memory, KernelCall& kernel)
{
    if (call.prhs.size() != 5)
        return "K_RSUM requires five input arguments.";
    if (call.nlhs > 0)
        return "K_RSUM requires zero output arguments.";

    switch (linuxIntegerArgument(scalarOf(*call.prhs[OPTION]))) {
    case 1:
        break;
    case 2:
        return "'SumFastLong' not programmed yet.";
    default:
        return "Bogus value for 'Option'.";
    }

    if (!isRealFullDouble(*call.prhs[OUT]))
        return "K_RSUM: Out must be a real double array.";
    if (!isRealFullDouble(*call.prhs[SIGNAL]))
        return "K_RSUM: Signal must be a real double array.";

    const mxArray& out = *call.prhs[OUT];
    const mxArray& signal = *call.prhs[SIGNAL];
    const std::size_t n = rowsOf(out);
    if (n >= kernelLimit || elementsOf(out) >= kernelLimit || elementsOf(signal) >= kernelLimit)
        return "K_RSUM: arrays of 2^31 or more elements are not supported.";

    const double width = scalarOf(*call.prhs[WIDTH]);
    const double ahead = scalarOf(*call.prhs[AHEAD]);
    if (!truncatesIntoInt32(width) || !truncatesIntoInt32(ahead))
        return "K_RSUM: Width and Ahead must be finite and within the 32-bit integer range.";
    if (std::trunc(width) < 1.0)
        return "K_RSUM: Width must be at least 1.";

    if (n >= 1) {
        if (elementsOf(out) < n)
            return "K_RSUM: Out must hold at least as many elements as it has rows.";
        if (elementsOf(signal) < n)
            return "K_RSUM: Signal must have at least as many elements as Out has rows.";
        if (sameStorage(out, signal))
            return "K_RSUM: Out and Signal must not share storage.";
        if (lacksStorage(out) || lacksStorage(signal)) {
            kernel.unmodelled = true;
            return "";
        }
    }

    kernel = {true, static_cast<std::int32_t>(n), static_cast<std::int32_t>(std::trunc(width)),
              static_cast<std::int32_t>(std::trunc(ahead))};
    reference::rsum(memory.data(OUT), static_cast<std::int64_t>(n), memory.data(SIGNAL),
                    static_cast<std::int64_t>(std::trunc(width)),
                    static_cast<std::int64_t>(std::trunc(ahead)));
    return "";
}

const QueryList rsumQueries = {{"mxGetPr", OUT},       {"mxGetM", OUT},
                               {"mxGetPr", SIGNAL},    {"mxGetScalar", WIDTH},
                               {"mxGetScalar", AHEAD}, {"mxGetScalar", OPTION}};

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
    checkCall(call, mexFunction, rsumQueries, countsRefused, expected, memory);
    if (!kernel.runs)
        return 0;

    // The gateway refuses Out sharing Signal, so every path may run.
    for (const RsumPathEntry& path : rsumPaths) {
        ModelMemory m = before;
        rsumWindowSumsOnPath(path.path, m.data(OUT), kernel.n, m.data(SIGNAL), kernel.width,
                             kernel.ahead);
        const std::string difference = m.differenceFrom(memory);
        if (!difference.empty())
            mismatch(call, std::string("kernel path ") + path.name + ": " + difference);
    }
    return 0;
}

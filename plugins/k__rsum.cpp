// Gateway of k__rsum(Out, Signal, Width, Ahead, Option): overwrites Out, in
// place, with running window sums of Signal.
//
// Order: counts, the host queries, the Option dispatch, the checks of
// method 1, the conversion, the kernel.  Every refusal comes before the
// kernel writes anything.
//
//   check (in this order)                   message
//   nrhs != 5                               K_RSUM requires five input arguments.
//   nlhs > 0                                K_RSUM requires zero output arguments.
//   Option truncates to 2                   'SumFastLong' not programmed yet.
//   Option truncates to anything but 1, 2   Bogus value for 'Option'.
//   Out not a real full double array        K_RSUM: Out must be a real double array.
//   Signal not a real full double array     K_RSUM: Signal must be a real double array.
//   any element count or N of 2^31 or more  K_RSUM: arrays of 2^31 or more elements are not supported.
//   Width or Ahead NaN, infinite or         K_RSUM: Width and Ahead must be finite and within the 32-bit integer range.
//     truncating outside the int32 range
//   Width truncates below 1                 K_RSUM: Width must be at least 1.
//   N >= 1, and then:
//     Out holds fewer than N elements       K_RSUM: Out must hold at least as many elements as it has rows.
//     Signal holds fewer than N             K_RSUM: Signal must have at least as many elements as Out has rows.
//     Out and Signal overlap                K_RSUM: Out and Signal must not share storage.
#include "gateway.hpp"
#include "mexapi.h"
#include "rsum.hpp"

namespace {

enum Argument { OUT, SIGNAL, WIDTH, AHEAD, OPTION, ARGUMENT_COUNT };

enum Method { RUNNING_SUM = 1, SUM_FAST_LONG = 2 };

const char* const notRealDouble[] = {
    "K_RSUM: Out must be a real double array.",
    "K_RSUM: Signal must be a real double array.",
};
const char* const tooLarge = "K_RSUM: arrays of 2^31 or more elements are not supported.";
const char* const badScalar =
    "K_RSUM: Width and Ahead must be finite and within the 32-bit integer range.";
const char* const widthBelowOne = "K_RSUM: Width must be at least 1.";
const char* const outTooShort = "K_RSUM: Out must hold at least as many elements as it has rows.";
const char* const signalTooShort =
    "K_RSUM: Signal must have at least as many elements as Out has rows.";
const char* const sharedStorage = "K_RSUM: Out and Signal must not share storage.";

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    using namespace gateway;
    if (nrhs != ARGUMENT_COUNT)
        return refuse("K_RSUM requires five input arguments.");
    if (nlhs > 0)
        return refuse("K_RSUM requires zero output arguments.");

    double* const out = mxGetPr(prhs[OUT]);
    const std::size_t n = mxGetM(prhs[OUT]);
    const double* const signal = mxGetPr(prhs[SIGNAL]);
    const double width = mxGetScalar(prhs[WIDTH]);
    const double ahead = mxGetScalar(prhs[AHEAD]);
    const double option = mxGetScalar(prhs[OPTION]);

    switch (platform::toInt32Truncated(option)) {
    case RUNNING_SUM:
        break;
    case SUM_FAST_LONG:
        return refuse("'SumFastLong' not programmed yet.");
    default:
        return refuse("Bogus value for 'Option'.");
    }

    for (int a = OUT; a <= SIGNAL; ++a)
        if (!isRealFullDouble(prhs[a]))
            return refuse(notRealDouble[a]);
    const std::size_t outElements = mxGetNumberOfElements(prhs[OUT]);
    const std::size_t signalElements = mxGetNumberOfElements(prhs[SIGNAL]);
    if (!fitsKernel(outElements) || !fitsKernel(signalElements) || !fitsKernel(n))
        return refuse(tooLarge);
    if (!truncatesIntoInt32(width) || !truncatesIntoInt32(ahead))
        return refuse(badScalar);
    const std::int32_t windowWidth = platform::toInt32Truncated(width);
    if (windowWidth < 1)
        return refuse(widthBelowOne);
    if (n >= 1) {
        if (outElements < n)
            return refuse(outTooShort);
        if (signalElements < n)
            return refuse(signalTooShort);
        if (firstElementsOverlap(out, signal, n))
            return refuse(sharedStorage);
    }

    rsumWindowSums(out, static_cast<std::int32_t>(n), signal, windowWidth,
                   platform::toInt32Truncated(ahead));
}

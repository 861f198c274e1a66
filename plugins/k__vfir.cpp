// Gateway of k__vfir(Out, Signal, Bank, Select, Shift): adds the
// varying-filter convolution of Signal into Out, in place.
//
// Order: counts, the host queries, the checks, the conversion, the kernel.
// Every refusal comes before the kernel writes anything, except a selector
// that Out itself overwrote during the call (Out shares storage with Select).
//
//   check (in this order)                   message
//   nrhs != 5                               K__VFIR requires five input arguments.
//   nlhs > 0                                K__VFIR requires zero output arguments.
//   each of Out, Signal, Bank, Select not   (in argument order)
//     a real full double array
//       Out                                 K__VFIR: Out must be a real double array.
//       Signal                              K__VFIR: Signal must be a real double array.
//       Bank                                K__VFIR: Bank must be a real double array.
//       Select                              K__VFIR: Select must be a real double array.
//   any element count, N, A, K or A*K       K__VFIR: arrays of 2^31 or more elements are not supported.
//     of 2^31 or more
//   Shift NaN, infinite or truncating       K__VFIR: Shift must be finite and within the 32-bit integer range.
//     outside the int32 range
//   N >= 1 and K >= 1, and then:
//     Out holds fewer than N elements       K__VFIR: Out must hold at least as many elements as it has columns.
//     Signal holds fewer than N             K__VFIR: Signal must have at least as many elements as Out has columns.
//     Select holds fewer than N             K__VFIR: Select must have at least as many elements as Out has columns.
//     some Select[i], i < N, not in [1, A]  K__VFIR: each Select value must lie between 1 and the number of rows of Bank.
//       (NaN included; also when re-read during the call)
#include "gateway.hpp"
#include "mexapi.h"
#include "vfir.hpp"

namespace {

enum Argument { OUT, SIGNAL, BANK, SELECT, SHIFT, ARGUMENT_COUNT };

const char* const notRealDouble[] = {
    "K__VFIR: Out must be a real double array.",
    "K__VFIR: Signal must be a real double array.",
    "K__VFIR: Bank must be a real double array.",
    "K__VFIR: Select must be a real double array.",
};
const char* const tooLarge = "K__VFIR: arrays of 2^31 or more elements are not supported.";
const char* const badShift = "K__VFIR: Shift must be finite and within the 32-bit integer range.";
const char* const outTooShort = "K__VFIR: Out must hold at least as many elements as it has columns.";
const char* const signalTooShort =
    "K__VFIR: Signal must have at least as many elements as Out has columns.";
const char* const selectTooShort =
    "K__VFIR: Select must have at least as many elements as Out has columns.";
const char* const badSelector =
    "K__VFIR: each Select value must lie between 1 and the number of rows of Bank.";

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    using namespace gateway;
    if (nrhs != ARGUMENT_COUNT)
        return refuse("K__VFIR requires five input arguments.");
    if (nlhs > 0)
        return refuse("K__VFIR requires zero output arguments.");

    double* const out = mxGetPr(prhs[OUT]);
    const std::size_t n = mxGetN(prhs[OUT]);
    const double* const signal = mxGetPr(prhs[SIGNAL]);
    const double* const bank = mxGetPr(prhs[BANK]);
    const std::size_t rows = mxGetM(prhs[BANK]);
    const std::size_t taps = mxGetN(prhs[BANK]);
    const double* const select = mxGetPr(prhs[SELECT]);
    const double shift = mxGetScalar(prhs[SHIFT]);

    for (int a = OUT; a <= SELECT; ++a)
        if (!isRealFullDouble(prhs[a]))
            return refuse(notRealDouble[a]);
    std::size_t elements[SELECT + 1];
    for (int a = OUT; a <= SELECT; ++a)
        elements[a] = mxGetNumberOfElements(prhs[a]);
    for (std::size_t count : elements)
        if (!fitsKernel(count))
            return refuse(tooLarge);
    if (!fitsKernel(n) || !fitsKernel(rows) || !fitsKernel(taps) ||
        (taps != 0 && rows > std::size_t{INT32_MAX} / taps))
        return refuse(tooLarge);
    if (!truncatesIntoInt32(shift))
        return refuse(badShift);
    if (n >= 1 && taps >= 1) {
        if (elements[OUT] < n)
            return refuse(outTooShort);
        if (elements[SIGNAL] < n)
            return refuse(signalTooShort);
        if (elements[SELECT] < n)
            return refuse(selectTooShort);
        if (!vfirSelectorsNameRows(select, static_cast<std::int32_t>(n),
                                   static_cast<std::int32_t>(rows)))
            return refuse(badSelector);
    }

    const VfirStatus status = vfirAccumulate(
        out, static_cast<std::int32_t>(n), signal, bank, static_cast<std::int32_t>(rows),
        static_cast<std::int32_t>(taps), select, platform::toInt32Truncated(shift));
    if (status == VfirStatus::selectorOutOfRange)
        return refuse(badSelector);
}

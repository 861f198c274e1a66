// A bundle of the tests', never shipped: the kernels of k__vfir as a macOS
// flavour compiles them (add_mac_plugin ... KERNELS_OF k__vfir), behind an
// entry that reports which path vfirPathFor takes for a call, and which the
// flavour's table of paths says it should take (widest_vfir_path.hpp).  The
// deliverable cannot show its path: every path gives the same bits.
//
//   mexFunction(0, -, 6, {Out, Signal, Bank, Select, Shift, Result})
// N is Out's element count, A and K Bank's rows and columns; Result[0 .. 3]
// receive the place in the table of the path taken, of the widest that runs
// here, of the widest that needs no asking, and 1 if the table goes from the
// definition up (else 0).  The caller passes well-formed arrays; nothing is
// checked.
#include "../widest_vfir_path.hpp"
#include "mexapi.h"

void mexFunction(int, mxArray*[], int, const mxArray* prhs[])
{
    enum { OUT, SIGNAL, BANK, SELECT, SHIFT, RESULT };
    const auto n = static_cast<std::int32_t>(mxGetNumberOfElements(prhs[OUT]));
    const auto rows = static_cast<std::int32_t>(mxGetM(prhs[BANK]));
    const auto taps = static_cast<std::int32_t>(mxGetN(prhs[BANK]));
    const VfirPath taken =
        vfirPathFor(mxGetPr(prhs[OUT]), n, mxGetPr(prhs[SIGNAL]), mxGetPr(prhs[BANK]), rows, taps,
                    mxGetPr(prhs[SELECT]), static_cast<std::int32_t>(mxGetScalar(prhs[SHIFT])));
    double* const result = mxGetPr(prhs[RESULT]);
    result[0] = static_cast<int>(taken);
    result[1] = static_cast<int>(widest_vfir_path::widestRunningHere());
    result[2] = static_cast<int>(widest_vfir_path::widestWithoutAsking());
    result[3] = widest_vfir_path::tableGoesFromTheDefinitionUp() ? 1 : 0;
}

// The order of operations is the contract: outputs in ascending order, and
// within an output its terms in ascending signal index (descending tap), each
// product rounded as the platform rounds it and each sum stored into Out[i]
// before the next term reads Out[i] back.
//
// With 0 <= Shift <= K-1 and N >= K-1 the per-output tap range below splits
// into the classic phases: head outputs 0 .. K-Shift-2 (signal cut at 0),
// body outputs with all K taps, tail outputs N-Shift .. N-1 (signal cut at
// N-1).  Outside those limits the same ranges simply give fewer (or no)
// terms, so no access ever leaves the arrays.
#include "vfir.hpp"

#include "index_range.hpp"
#include "platform.hpp"
#include "vfir_paths.hpp"

VfirStatus vfirAccumulatePlain(double* Out, std::int32_t N, const double* Signal,
                               const double* Bank, std::int32_t A, std::int32_t K,
                               const double* Select, std::int32_t Shift)
{
    if (N <= 0 || K <= 0)
        return VfirStatus::complete;

    // Index arithmetic in 64 bits: i + Shift may leave the 32-bit range.
    for (kernels::Index i = 0; i < N; ++i) {
        const kernels::Index sample = i + Shift;  // convolution sample for output i
        const kernels::TermRange terms = kernels::termRange(i, Shift, K, N);
        for (kernels::Index j = terms.first; j <= terms.last; ++j) {
            const double select = Select[i];
            if (!kernels::namesRow(select, A))
                return VfirStatus::selectorOutOfRange;
            const auto tap = static_cast<std::int32_t>(sample - j);
            const platform::Working term =
                platform::product(Signal[j], Bank[platform::elementIndex(select, tap, A)]);
            Out[i] = static_cast<double>(platform::addToSum(platform::readBack(&Out[i]), term));
        }
    }
    return VfirStatus::complete;
}

bool vfirSelectorsNameRowsPlain(const double* Select, std::int32_t N, std::int32_t A)
{
    for (kernels::Index i = 0; i < N; ++i)
        if (!kernels::namesRow(Select[i], A))
            return false;
    return true;
}

// The platform's choice decides which path runs (paths.hpp in its folder):
// where no storage is shared, the widest path of its table that the
// processor runs (for a call too small to repay asking the processor, the
// widest that needs no asking); on a platform whose table holds the plain
// loop alone, always the loop above.
// The choice names only this platform's paths, which the path entry runs.
VfirStatus vfirAccumulate(double* Out, std::int32_t N, const double* Signal, const double* Bank,
                          std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    const VfirPath path = vfirPathFor(Out, N, Signal, Bank, A, K, Select, Shift);
    return *vfirAccumulateOnPath(path, Out, N, Signal, Bank, A, K, Select, Shift);
}

bool vfirSelectorsNameRows(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfirSelectorsNameRowsFast(Select, N, A);
}

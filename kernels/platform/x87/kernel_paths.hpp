// Which implementation the public kernels run in the 32-bit Windows build:
// the plain loops, always.  Here a value is rounded to double only when it
// is stored into Out and read back, so a sum kept in an x87 register would
// round differently; only the per-term store of the plain loops gives this
// platform's results.
#ifndef KERNEL_PATHS_HPP
#define KERNEL_PATHS_HPP

#include "rsum_paths.hpp"
#include "vfir_paths.hpp"

namespace platform {

inline VfirStatus vfirAccumulateOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                           const double* Bank, std::int32_t A, std::int32_t K,
                                           const double* Select, std::int32_t Shift)
{
    return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
}

inline bool vfirSelectorsNameRowsOnBestPath(const double* Select, std::int32_t N,
                                            std::int32_t A)
{
    return vfirSelectorsNameRowsPlain(Select, N, A);
}

inline void rsumWindowSumsOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                     std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
}

}  // namespace platform

#endif

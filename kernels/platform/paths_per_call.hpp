// The public kernels of the platforms that have paths beside the plain
// loops (x86_64/ and portable/ kernel_paths.hpp): each call takes the path
// vfirPathFor or rsumPathFor chooses for its arguments, the plain loop where
// Out shares storage with an input.  Where every operation rounds to double
// those paths match the plain loops bit for bit.
#ifndef PATHS_PER_CALL_HPP
#define PATHS_PER_CALL_HPP

#include "rsum_paths.hpp"
#include "vfir_paths.hpp"

namespace platform {

inline VfirStatus vfirAccumulateOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                           const double* Bank, std::int32_t A, std::int32_t K,
                                           const double* Select, std::int32_t Shift)
{
    return vfirAccumulateFast(Out, N, Signal, Bank, A, K, Select, Shift);
}

inline bool vfirSelectorsNameRowsOnBestPath(const double* Select, std::int32_t N,
                                            std::int32_t A)
{
    return vfirSelectorsNameRowsFast(Select, N, A);
}

inline void rsumWindowSumsOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                     std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsFast(Out, N, Signal, Width, Ahead);
}

}  // namespace platform

#endif

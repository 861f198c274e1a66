// Which implementation the public kernels run in the x86-64 builds: a
// path chosen per call among the plain loops and the register and vector
// paths (vfir_fast.cpp, rsum_fast.cpp).  SSE2 doubles round every operation
// to double whether a value sits in a register or in memory, so those paths
// match the plain loops bit for bit.
#ifndef KERNEL_PATHS_HPP
#define KERNEL_PATHS_HPP

#include "rsum_paths.hpp"
#include "vfir_paths.hpp"

namespace platform {

inline VfirStatus vfirAccumulateOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                           const double* Bank, std::int32_t A, std::int32_t K,
                                           const double* Select, std::int32_t Shift)
{
    return vfirAccumulateFast(Out, N, Signal, Bank, A, K, Select, Shift);
}

inline void rsumWindowSumsOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                     std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsFast(Out, N, Signal, Width, Ahead);
}

}  // namespace platform

#endif

// Which implementation the public kernels run in the portable builds.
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

inline void rsumWindowSumsOnBestPath(double* Out, std::int32_t N, const double* Signal,
                                     std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
}

}  // namespace platform

#endif

// The choice of path of vfirAccumulate on the 32-bit Windows build: the
// plain loop, always (paths.hpp says why).
#include "vfir_paths.hpp"

bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfirSelectorsNameRowsPlain(Select, N, A);
}

VfirPath vfirPathFor(const double*, std::int32_t, const double*, const double*, std::int32_t,
                     std::int32_t, const double*, std::int32_t)
{
    return VfirPath::plain;
}

std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift)
{
    switch (path) {
    case VfirPath::plain:
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    }
    return std::nullopt;
}

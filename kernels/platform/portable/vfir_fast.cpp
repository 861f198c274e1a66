// The register path of vfirAccumulate on the portable platform: four
// outputs side by side, each sum in its own variable, walked through the
// outputs by vfir_blocks.hpp (which says what it keeps of the plain loop's
// arithmetic).  Standard C++ doubles round every operation to double, and
// platform.hpp forbids contraction, so the path gives the plain loop's
// results; there are no vector paths here.
#include "platform.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    return vfirSelectorsNameRowsPlain(Select, N, A);
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    return vfir_blocks::outOverlapsInputsRead(Out, N, Signal, Bank, A, K, Select, Shift)
               ? VfirPath::plain
               : VfirPath::registers;
}

std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift)
{
    const vfir_blocks::Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::plain:
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    case VfirPath::registers:
        return vfir_blocks::accumulate(c, vfir_blocks::registersBlock,
                                       vfir_blocks::registersBlockSize);
    }
    return std::nullopt;
}

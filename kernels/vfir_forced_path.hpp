// What the entry that runs a given path (vfirAccumulateOnPath,
// vfir_paths.hpp) is on every platform with register paths: the plain loop
// and the registers path, the same everywhere, and the platform's vector
// paths, which it runs itself.
#ifndef VFIR_FORCED_PATH_HPP
#define VFIR_FORCED_PATH_HPP

#include <cstdint>
#include <optional>

#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace vfir_blocks {

// `path` on the call's arguments: plain and registers here, any other as
// vectorPaths(path, c) runs it, which gives no value for one that names
// none of the platform's paths.
template <class VectorPaths>
inline std::optional<VfirStatus> accumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                                  const double* Signal, const double* Bank,
                                                  std::int32_t A, std::int32_t K,
                                                  const double* Select, std::int32_t Shift,
                                                  VectorPaths vectorPaths)
{
    if (path == VfirPath::plain)
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    if (path == VfirPath::registers)
        return accumulate(c, registersBlock, registersBlockSize);
    return vectorPaths(path, c);
}

}  // namespace vfir_blocks

#endif

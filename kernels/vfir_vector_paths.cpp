// The paths of vfirAccumulate, and the choice among them, on a platform
// whose vector paths are one target: its folder of kernels/platform/ gives
// the target's operations (vector_ops.hpp, platform::VectorOps) and the
// target's path in its table (paths.hpp), and this source does the rest.
// The plain loop runs where Out shares storage with what the call reads,
// else the vector path: the shared blocks and body (vector_blocks.hpp),
// walked through the outputs by vfir_blocks.hpp, which says what every path
// keeps of the plain loop's arithmetic.
#include <cstdint>

#include "platform.hpp"
#include "vector_blocks.hpp"
#include "vector_ops.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace vfir_blocks;
using Ops = platform::VectorOps;

// The table's widest path that vfirPathFor may take: the vector target's.
constexpr VfirPath widestChosenPath()
{
    const VfirPathEntry* widest = &vfirPaths[0];
    for (const VfirPathEntry& entry : vfirPaths)
        if (entry.chosen && entry.lanes > widest->lanes)
            widest = &entry;
    return widest->path;
}

constexpr VfirPath vectorPath = widestChosenPath();

static_assert(vfirPaths[static_cast<int>(vectorPath)].lanes == Ops::lanes,
              "the widest path of the table is the vector target's");

}  // namespace

bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    return selectorsNameRows<Ops>(Select, N, A);
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    return outOverlapsInputsRead(Out, N, Signal, Bank, A, K, Select, Shift) ? VfirPath::plain
                                                                            : vectorPath;
}

std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift)
{
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::plain:
        return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
    case VfirPath::registers:
        return accumulate(c, registersBlock, registersBlockSize);
    case vectorPath:
        return accumulateWith(c, [&](Index& i, Index end) { return vectorBody<Ops>(c, i, end); });
    }
    return std::nullopt;
}

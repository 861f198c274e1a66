// Index arithmetic of the kernels: positions combined with a Shift, Width or
// Ahead are 64-bit, so that no such sum can overflow, and bounds are clamped
// to the range of outputs or samples they index.
#ifndef INDEX_RANGE_HPP
#define INDEX_RANGE_HPP

#include <cstdint>

namespace kernels {

using Index = std::int64_t;

inline Index clampToRange(Index value, Index lo, Index hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

}  // namespace kernels

#endif

// Whether two parts of double arrays share storage: the one rule behind the
// gateways' refusal of shared storage and the kernels' choice of a path that
// may hold values in registers.
#ifndef STORAGE_OVERLAP_HPP
#define STORAGE_OVERLAP_HPP

#include <cstdint>

#include "index_range.hpp"

namespace kernels {

// Addresses [begin, end) of some elements of an array.
struct ByteRange {
    std::uintptr_t begin, end;
};

// Elements first .. last of the double array at base; empty when
// first > last, and then no address is formed from base.
inline ByteRange elements(const double* base, Index first, Index last)
{
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    if (first > last)
        return {start, start};
    return {start + static_cast<std::uintptr_t>(first) * sizeof(double),
            start + static_cast<std::uintptr_t>(last + 1) * sizeof(double)};
}

// Whether two ranges share a byte; an empty range shares none.
inline bool overlap(ByteRange a, ByteRange b)
{
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

}  // namespace kernels

#endif

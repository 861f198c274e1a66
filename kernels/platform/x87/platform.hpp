// Platform arithmetic of the 32-bit Windows build: the x87 unit at whatever
// precision the host's control word sets, a value rounded to double only
// when it is stored.  Each folder under kernels/platform/ holds one
// arithmetic (this one: x87; x86_64: SSE2 doubles), and each header of that
// name holds every arithmetic difference of its builds; the build picks one
// by its include path.
//
// The control word is never set, reset or saved, except inside each
// conversion to integer, which switches rounding to truncation for one fistp
// and restores the caller's word at once.
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <cstdint>

#include "index_range.hpp"

namespace platform {

// The type in which one term or one update is formed before it is stored
// into Out: the x87 register itself, so nothing is rounded to double before
// the store (a spilled temporary keeps all 80 bits too).  Its operations run
// at the precision the control word sets.
using Working = long double;

// An x87 value truncated toward zero to a 64-bit integer.  NaN, infinities
// and magnitudes of 2^63 or more give the integer indefinite
// 0x8000000000000000 (invalid operation masked).  long double is the x87
// register format here, so the value arrives exactly as the unit computed
// it.
inline std::int64_t truncate64(long double value)
{
    std::uint16_t saved, truncating;
    std::int64_t wide;
    __asm__ volatile("fnstcw %[saved]\n\t"
                     "movzwl %[saved], %%eax\n\t"
                     "orl $0x0C00, %%eax\n\t"
                     "movw %%ax, %[trunc]\n\t"
                     "fldcw %[trunc]\n\t"
                     "fistpll %[wide]\n\t"
                     "fldcw %[saved]\n\t"
                     : [saved] "=m"(saved), [trunc] "=m"(truncating), [wide] "=m"(wide)
                     : "t"(value)
                     : "eax", "st");
    return wide;
}

// A double truncated toward zero to a 64-bit integer, low 32 bits kept (the
// indefinite integer's low half is 0).
inline std::int32_t toInt32Truncated(double value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(truncate64(value)));
}

// Offset in Bank of tap k of the row that `select` names: k*A is converted
// exactly and added to select - 1.0 in the x87 unit, at the control word's
// precision, and that one sum is truncated.  This index does not split into
// a row part and a tap part, so this platform has no rowBase or tapStride.
//
// The caller guarantees 1 <= select <= A and 0 <= k < K with A*K < 2^31.
// Every integer below 2^31 is exact at double and extended precision, so
// there the sum never leaves tap k's column [k*A, k*A + A - 1].  At single
// precision (24 bits) it rounds to a multiple of 2, 4, ... once k*A passes
// 2^24, and may land in a neighbouring column or past the end of Bank; the
// truncated sum is therefore held inside tap k's column, which changes
// nothing where it already lay there.
inline std::int32_t elementIndex(double select, std::int32_t k, std::int32_t A)
{
    const std::int32_t column = k * A;
    const std::int64_t index =
        truncate64(static_cast<long double>(column) + (static_cast<long double>(select) - 1.0L));
    return static_cast<std::int32_t>(
        kernels::clampToRange(index, column, kernels::Index{column} + A - 1));
}

// sample * tap and sum + term on the x87 unit, at the control word's
// precision.  The operands keep the order of the other platforms (sample
// first, running sum first); where both are NaN the x87 unit returns the one
// with the larger significand, so this platform keeps its own NaN rule.
inline Working product(double sample, double tap)
{
    return Working(sample) * tap;
}

inline Working addToSum(Working sum, Working term)
{
    return sum + term;
}

// A value that was stored to a double in memory, read back from memory.
// GCC may otherwise reuse the extended-precision register it stored from,
// which would skip the rounding the store performs.
inline double readBack(const double* p)
{
    return *static_cast<const volatile double*>(p);
}

}  // namespace platform

#endif

// The arithmetic rules of the platforms whose doubles are IEEE double with
// every operation rounded to double (x86_64/ on SSE2, portable/ in standard
// C++): the working type, the conversion of a double to an integer, the
// element index of a term, and reading a stored value back.  Each of those
// platform.hpp files includes this one and adds how it multiplies and adds.
#ifndef DOUBLE_RULES_HPP
#define DOUBLE_RULES_HPP

#include <cstdint>

#include "int32_range.hpp"

namespace platform {

// The type in which one term or one update is formed before it is stored
// into Out: plain double, every operation rounded to double.
using Working = double;

// A double truncated toward zero to a 32-bit integer, by the rule of the
// 64-bit Linux build: NaN, infinities and values whose truncation leaves
// -2^31 .. 2^31 - 1 give -2^31.  The range test (the gateways' own) comes
// first, so the conversion below only ever sees values whose truncation
// fits, for which the language defines it (no cast whose result it leaves
// undefined).
inline std::int32_t toInt32Truncated(double value)
{
    if (!kernels::truncatesIntoInt32(value))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The element index of a term splits here into a row part and a tap part:
// tap k of the row that `select` names lies at rowBase(select) +
// k * tapStride(A).  Only a platform whose index splits this way provides
// the pair, so the fast paths, which step from tap to tap by the stride,
// cannot be built against one whose index does not.

// Offset in Bank of tap 0 of the row that `select` names (counted from 1):
// select - 1.0 formed in double and truncated.  The caller guarantees
// 1 <= select <= A.
inline std::int32_t rowBase(double select)
{
    return toInt32Truncated(select - 1.0);
}

// Elements from one tap of a row to the next: Bank is A-by-K column-major.
inline std::int32_t tapStride(std::int32_t A)
{
    return A;
}

// Offset in Bank of tap k of the row that `select` names, in integer
// arithmetic.  The caller guarantees 1 <= select <= A and 0 <= k < K with
// A*K < 2^31.
inline std::int32_t elementIndex(double select, std::int32_t k, std::int32_t A)
{
    return rowBase(select) + k * tapStride(A);
}

// A value that was stored to a double in memory, read back.  Registers
// hold doubles already, so a plain read is exact.
inline double readBack(const double* p) { return *p; }

}  // namespace platform

#endif

// Platform arithmetic of the x86-64 builds (64-bit Linux, and every build
// for an x86-64 host): IEEE double on SSE2, every operation rounded to
// double.  Each folder under kernels/platform/ holds one arithmetic (this
// one: SSE2 doubles; x87: the 32-bit Windows build), and each header of
// that name holds every arithmetic difference of its builds; the build picks
// one by its include path.
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <cstdint>

namespace platform {

// The type in which one term or one update is formed before it is stored
// into Out: plain double, every operation rounded to double.
using Working = double;

// A double truncated toward zero to a 32-bit integer.  NaN, infinities and
// values whose truncation leaves the 32-bit range give INT32_MIN.
inline std::int32_t toInt32Truncated(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Offset in Bank of tap k of the row that `select` names (counted from 1):
// the row index select - 1.0 is formed in double and truncated, then k*A is
// added in integer arithmetic.  The caller guarantees 1 <= select <= A and
// 0 <= k < K with A*K < 2^31.
inline std::int32_t elementIndex(double select, std::int32_t k, std::int32_t A)
{
    return toInt32Truncated(select - 1.0) + k * A;
}

// A value that was stored to a double in memory, read back.  SSE2 registers
// hold doubles already, so a plain read is exact.
inline double readBack(const double* p) { return *p; }

}  // namespace platform

#endif

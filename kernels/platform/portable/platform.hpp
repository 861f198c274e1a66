// Platform arithmetic of the portable builds (every host but x86-64 with
// GCC or clang and the 32-bit Windows build: ARM64, MSVC, ...): IEEE double
// in standard C++ alone, every operation rounded to double, giving the
// x86-64 results bit for bit.  No intrinsics, no inline assembly, no
// compiler-specific attributes.  Each folder under kernels/platform/ holds
// one arithmetic (this one: standard C++ doubles), and each header of that
// name holds every arithmetic difference of its builds; the build picks one
// by its include path.
//
// Two things the language leaves to the compiler are decided here:
//   contraction  a*b + c may be fused into one operation with one rounding,
//                and compilers for ARM64 do so by default.  The pragma below
//                forbids it for the rest of each source that includes this
//                header (clang and MSVC honour it); GCC ignores it, so the
//                builds also pass -ffp-contract=off (GCC, clang) or
//                /fp:precise (MSVC).
//   evaluation   FLT_EVAL_METHOD 0: each double operation rounded to double,
//                not to a wider format (the x87 unit's).
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <cfloat>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#pragma fp_contract(off)
#elif !defined(__GNUC__) || defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD > 0
#error "the portable kernels need double arithmetic evaluated in double (FLT_EVAL_METHOD 0); on 32-bit x86 compile with -msse2 -mfpmath=sse"
#endif

namespace platform {

// The type in which one term or one update is formed before it is stored
// into Out: plain double, every operation rounded to double.
using Working = double;

// A double truncated toward zero to a 32-bit integer, by the x86-64 rule:
// NaN, infinities and values whose truncation leaves -2^31 .. 2^31 - 1 give
// -2^31.  The range test comes first, so the conversion below only ever
// sees values whose truncation fits, for which the language defines it.
inline std::int32_t toInt32Truncated(double value)
{
    const bool truncationFits = value > -2147483649.0 && value < 2147483648.0;  // NaN: false
    if (!truncationFits)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Offset in Bank of tap k of the row that `select` names (counted from 1),
// as on x86-64: the row index select - 1.0 formed in double and truncated,
// then k*A added in integer arithmetic.  The caller guarantees
// 1 <= select <= A and 0 <= k < K with A*K < 2^31.
inline std::int32_t elementIndex(double select, std::int32_t k, std::int32_t A)
{
    return toInt32Truncated(select - 1.0) + k * A;
}

// A value that was stored to a double in memory, read back: a plain read,
// since no wider format is ever in play.
inline double readBack(const double* p) { return *p; }

}  // namespace platform

#endif

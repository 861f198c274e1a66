// Platform arithmetic of the portable builds (every target to which the
// build description gives no platform of its own: MSVC, ...; a platform
// that adds vector paths to this arithmetic takes it whole for its scalar
// code): IEEE double in standard C++ alone, every operation rounded to
// double, giving the x86-64 results bit for bit.  No intrinsics, no inline
// assembly, no compiler-specific attributes.  Each folder under kernels/platform/ holds
// one arithmetic (this one: standard C++ doubles), and each header of that
// name holds every arithmetic difference of its builds; the build picks one
// by its include path.  The rules for conversions, element indices and
// read-back are shared with x86-64 (../double_rules.hpp).
//
// What the language leaves to the compiler is decided here:
//   contraction  a*b + c may be fused into one operation with one rounding,
//                and compilers for ARM64 do so by default.  The pragma below
//                forbids it for the rest of each source that includes this
//                header (clang honours it, and MSVC in every version,
//                whose /fp:precise allowed contraction before Visual Studio
//                2022); GCC ignores it, so the GCC and clang builds also
//                pass -ffp-contract=off.
//   evaluation   FLT_EVAL_METHOD 0: each double operation rounded to double,
//                not to a wider format (the x87 unit's).
//   NaN bits     which operand's NaN an addition or product returns, when
//                both are NaN, is the processor's rule, and which operand
//                comes first is the compiler's choice: standard C++ cannot
//                fix it.  So a NaN result is NaN on every path, but its sign
//                and payload may differ from path to path and from x86-64.
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <cfloat>

#if defined(_MSC_VER) && !defined(__clang__)
#pragma fp_contract(off)
#elif !defined(__GNUC__) || defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD > 0
#error "the portable kernels need double arithmetic evaluated in double (FLT_EVAL_METHOD 0); on 32-bit x86 compile with -msse2 -mfpmath=sse"
#endif

#include "../double_rules.hpp"

namespace platform {

// A NaN result's sign and payload are not fixed here (above).
constexpr bool nanBitsFixed = false;

// sample * tap and sum + term, written in that order.
inline double product(double sample, double tap)
{
    return sample * tap;
}

inline double addToSum(double sum, double term)
{
    return sum + term;
}

}  // namespace platform

#endif

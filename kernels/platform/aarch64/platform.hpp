// Platform arithmetic of the ARM64 builds made with GCC or clang (Linux,
// and Apple silicon): IEEE double, every operation rounded to double, with
// the NEON path beside the portable platform's.  A scalar double operation
// here is the portable platform's, standard C++ with contraction forbidden
// (../portable/platform.hpp, whose rules this folder takes whole); the
// NEON operations are in vector_ops.hpp.
//
// NaN bits: where an operation creates a NaN (Inf - Inf, 0 * Inf) ARM64
// gives the positive default NaN, x86-64 a negative one; where an operand
// is NaN, it passes through on both.  Which operand's NaN an addition of
// two NaNs returns is left to the compiler's operand order, as on the
// portable platform (nanBitsFixed false), so a NaN result is NaN on every
// path with its sign and payload free.
#ifndef AARCH64_PLATFORM_HPP
#define AARCH64_PLATFORM_HPP

#include "../portable/platform.hpp"

#endif

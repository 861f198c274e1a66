// Platform arithmetic of the 64-bit little-endian POWER builds made with
// GCC or clang: IEEE double, every operation rounded to double, with the
// VSX path beside the portable platform's.  A scalar double operation here
// is the portable platform's, standard C++ with contraction forbidden
// (../portable/platform.hpp, whose rules this folder takes whole); the VSX
// operations are in vector_ops.hpp.  Which operand's NaN an addition of two
// NaNs returns is left to the compiler's operand order, as on the portable
// platform (nanBitsFixed false), so a NaN result is NaN on every path with
// its sign and payload free.
#ifndef PPC64LE_PLATFORM_HPP
#define PPC64LE_PLATFORM_HPP

#include "../portable/platform.hpp"

#endif

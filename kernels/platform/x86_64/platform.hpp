// Platform arithmetic of the x86-64 builds made with GCC or clang (64-bit
// Linux and 64-bit Windows; Microsoft's compiler on x86-64 takes the
// portable platform, build_description.mk): IEEE double on SSE2, every
// operation rounded to double.  Each folder under kernels/platform/ holds
// one arithmetic (this one: SSE2 doubles; x87: the 32-bit Windows build),
// and each header of that name holds every arithmetic difference of its
// builds; the build picks one by its include path.  The rules for
// conversions, element indices and read-back are those of IEEE double in
// standard C++ (../double_rules.hpp), shared with the portable platform.
//
// Operand order.  When both operands of an SSE2 addition or multiplication
// are NaN, the result is the first operand's NaN (quieted).  Which operand
// comes first is the compiler's choice for `a + b`, and even for the
// intrinsics, since both operations are commutative to it; so the bits of a
// NaN result would depend on how each path happened to be compiled.  Every
// product and every addition of every path goes through the functions
// below, whose instructions are written out: the running sum is always the
// first operand of an addition and the sample the first of a product.
// The scalar forms let the second operand be a memory operand, which needs
// no alignment, so that its load folds into the instruction.
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <cstdint>

#include "../double_rules.hpp"

namespace platform {

// Every path gives the same bits, NaN payload and sign included (the
// portable platform cannot promise that).
constexpr bool nanBitsFixed = true;

// sample * tap, the sample as first operand.
inline double product(double sample, double tap)
{
#ifdef __AVX__
    __asm__("vmulsd %[tap], %[sample], %[sample]" : [sample] "+x"(sample) : [tap] "xm"(tap));
#else
    __asm__("mulsd %[tap], %[sample]" : [sample] "+x"(sample) : [tap] "xm"(tap));
#endif
    return sample;
}

// sum + term, the running sum as first operand.
inline double addToSum(double sum, double term)
{
#ifdef __AVX__
    __asm__("vaddsd %[term], %[sum], %[sum]" : [sum] "+x"(sum) : [term] "xm"(term));
#else
    __asm__("addsd %[term], %[sum]" : [sum] "+x"(sum) : [term] "xm"(term));
#endif
    return sum;
}

// The same lane by lane, for the vector targets: sse2_ops.hpp and
// avx2_ops.hpp.

}  // namespace platform

#endif

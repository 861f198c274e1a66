// Platform arithmetic of the x86-64 builds (64-bit Linux, and every build
// for an x86-64 host): IEEE double on SSE2, every operation rounded to
// double.  Each folder under kernels/platform/ holds one arithmetic (this
// one: SSE2 doubles; x87: the 32-bit Windows build), and each header of that
// name holds every arithmetic difference of its builds; the build picks one
// by its include path.  The rules for conversions, element indices and
// read-back are those of IEEE double in standard C++ (../double_rules.hpp),
// shared with the portable platform.
//
// Operand order.  When both operands of an SSE2 addition or multiplication
// are NaN, the result is the first operand's NaN (quieted).  Which operand
// comes first is the compiler's choice for `a + b`, and even for the
// intrinsics, since both operations are commutative to it; so the bits of a
// NaN result would depend on how each path happened to be compiled.  Every
// product and every addition of every path goes through the functions
// below, whose instructions are written out: the running sum is always the
// first operand of an addition and the sample the first of a product.
// Operands are registers only: a legacy SSE2 packed instruction faults on a
// memory operand that is not 16-byte aligned.
#ifndef PLATFORM_HPP
#define PLATFORM_HPP

#include <immintrin.h>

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
    __asm__("vmulsd %[tap], %[sample], %[sample]" : [sample] "+x"(sample) : [tap] "x"(tap));
#else
    __asm__("mulsd %[tap], %[sample]" : [sample] "+x"(sample) : [tap] "x"(tap));
#endif
    return sample;
}

// sum + term, the running sum as first operand.
inline double addToSum(double sum, double term)
{
#ifdef __AVX__
    __asm__("vaddsd %[term], %[sum], %[sum]" : [sum] "+x"(sum) : [term] "x"(term));
#else
    __asm__("addsd %[term], %[sum]" : [sum] "+x"(sum) : [term] "x"(term));
#endif
    return sum;
}

// The same, lane by lane, for two-lane SSE2 vectors.
inline __m128d product(__m128d samples, __m128d taps)
{
    __asm__("mulpd %[taps], %[samples]" : [samples] "+x"(samples) : [taps] "x"(taps));
    return samples;
}

inline __m128d addToSum(__m128d sums, __m128d terms)
{
    __asm__("addpd %[terms], %[sums]" : [sums] "+x"(sums) : [terms] "x"(terms));
    return sums;
}

// And for four-lane AVX vectors, in functions built for AVX2.
__attribute__((target("avx2"), always_inline)) inline __m256d product(__m256d samples,
                                                                       __m256d taps)
{
    __asm__("vmulpd %[taps], %[samples], %[samples]"
            : [samples] "+x"(samples)
            : [taps] "x"(taps));
    return samples;
}

__attribute__((target("avx2"), always_inline)) inline __m256d addToSum(__m256d sums,
                                                                        __m256d terms)
{
    __asm__("vaddpd %[terms], %[sums], %[sums]" : [sums] "+x"(sums) : [terms] "x"(terms));
    return sums;
}

}  // namespace platform

#endif

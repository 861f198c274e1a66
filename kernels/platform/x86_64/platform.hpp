// Platform arithmetic of the x86-64 builds made with GCC or clang (64-bit
// Linux and 64-bit Windows; Microsoft's compiler on x86-64 takes the
// portable platform, by_compiler/choice.hpp): IEEE double on SSE2, every
// operation rounded to double.  Each folder under kernels/platform/ holds one arithmetic (this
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
// The packed forms take registers only: a legacy SSE2 packed instruction
// faults on a memory operand that is not 16-byte aligned.  The scalar forms
// let the second operand be a memory operand, which needs no alignment, so
// that its load folds into the instruction.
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

// The selector rules for the selectors in the lanes of a vector, two in an
// SSE2 vector and four in an AVX2 one, for the blocks that form lane masks,
// permute indices or rows' addresses from them; the tests hold each to its
// scalar rule on the awkward values.
//
// Lanes whose selector names a row of an A-row Bank, as kernels::namesRow
// decides: 1 <= select <= A, so NaN names none.  All bits set in such a lane.
inline __m128d namesRowLanes(__m128d select, std::int32_t A)
{
    return _mm_and_pd(_mm_cmpge_pd(select, _mm_set1_pd(1.0)), _mm_cmple_pd(select, _mm_set1_pd(A)));
}

__attribute__((target("avx2"), always_inline)) inline __m256d namesRowLanes(__m256d select,
                                                                             std::int32_t A)
{
    return _mm256_and_pd(_mm256_cmp_pd(select, _mm256_set1_pd(1.0), _CMP_GE_OQ),
                         _mm256_cmp_pd(select, _mm256_set1_pd(A), _CMP_LE_OQ));
}

// rowBase of each selector in a 64-bit lane: select - 1.0 formed in double
// and truncated.  For a selector that names a row, select - 1.0 lies in
// [0, A-1], where the vector truncation agrees with toInt32Truncated.
// The truncated values are not negative, so widening them to 64 bits is
// interleaving zeros.
inline __m128i rowBaseLanes(__m128d select)
{
    const __m128i bases = _mm_cvttpd_epi32(_mm_sub_pd(select, _mm_set1_pd(1.0)));
    return _mm_unpacklo_epi32(bases, _mm_setzero_si128());
}

__attribute__((target("avx2"), always_inline)) inline __m256i rowBaseLanes(__m256d select)
{
    return _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(_mm256_sub_pd(select, _mm256_set1_pd(1.0))));
}

}  // namespace platform

#endif

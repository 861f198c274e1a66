// The vector operations of the AVX2 target (../../vector_blocks.hpp says
// what each does) and its selector rules in lanes.  Only vfir_avx2.cpp,
// which is compiled for AVX2 as a whole, includes it.  The operand order of
// every product and addition is written out, as platform.hpp explains.
#ifndef AVX2_OPS_HPP
#define AVX2_OPS_HPP

#if !defined(__AVX2__)
#error "the AVX2 blocks are compiled for AVX2 (-mavx2) and run only after the processor check"
#endif

#include <immintrin.h>

#include <cstdint>

namespace avx2 {

struct Ops {
    using Vec = __m256d;
    static constexpr int lanes = 4;
    static Vec load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, Vec v) { _mm256_storeu_pd(p, v); }
    static Vec broadcast(const double* p) { return _mm256_broadcast_sd(p); }
    static Vec product(Vec samples, Vec taps)
    {
        __asm__("vmulpd %[taps], %[samples], %[samples]"
                : [samples] "+x"(samples)
                : [taps] "x"(taps));
        return samples;
    }
    static Vec addToSum(Vec sums, Vec terms)
    {
        __asm__("vaddpd %[terms], %[sums], %[sums]" : [sums] "+x"(sums) : [terms] "x"(terms));
        return sums;
    }
};

// v as a value the compiler knows nothing of, for blocks whose register
// plan it would otherwise undo: it can neither recompute v where it is
// used (clang redoes a compare inside the tap loop rather than keep its
// result) nor fold the operations that made v into their user (clang
// turns a broadcast and a blend back into the 128-bit insert they
// replace).  It costs no instruction.
inline __m256d opaque(__m256d v)
{
    __asm__("" : "+x"(v));
    return v;
}

// The same for an address: a pointer whose offsets from it the compiler
// may not split into one induction variable each (clang turns eight loads
// at offsets from one column, in a tap loop unrolled four times, into
// thirty-two pointers, which then live in stack slots, one reload for every
// tap it loads).
inline const double* opaque(const double* p)
{
    __asm__("" : "+r"(p));
    return p;
}

// Whether the block that mixes loading lanes with permutes unrolls its tap
// loop four times.  GCC's code gains from it.  Clang's unrolled loop keeps
// the four steps' column pointers at once and spills the row offsets
// beside them, one reload per tap it loads; its loop as written keeps all
// of them in registers and runs faster than its unrolled one.
#ifdef __clang__
constexpr bool unrollMixedTaps = false;
#else
constexpr bool unrollMixedTaps = true;
#endif

// The selector rules for the four selectors of a vector, as the SSE2 ones
// (sse2_ops.hpp) for two.
inline __m256d namesRowLanes(__m256d select, std::int32_t A)
{
    return _mm256_and_pd(_mm256_cmp_pd(select, _mm256_set1_pd(1.0), _CMP_GE_OQ),
                         _mm256_cmp_pd(select, _mm256_set1_pd(A), _CMP_LE_OQ));
}

inline __m256i rowBaseLanes(__m256d select)
{
    return _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(_mm256_sub_pd(select, _mm256_set1_pd(1.0))));
}

}  // namespace avx2

#endif

// The vector operations of the SSE2 target (../../vector_blocks.hpp says
// what each does) and its selector rules in lanes.  The operand order of
// every product and addition is written out, as platform.hpp explains; the
// packed forms take registers only, since a legacy SSE2 packed instruction
// faults on a memory operand that is not 16-byte aligned.
#ifndef SSE2_OPS_HPP
#define SSE2_OPS_HPP

#include <immintrin.h>

#include <cstdint>

namespace sse2 {

// The selector rules for the two selectors of a vector, for the blocks that
// form lane masks or rows' addresses from them; the tests hold each to its
// scalar rule on the awkward values.
//
// Lanes whose selector names a row of an A-row Bank, as kernels::namesRow
// decides: 1 <= select <= A, so NaN names none.  All bits set in such a lane.
inline __m128d namesRowLanes(__m128d select, std::int32_t A)
{
    return _mm_and_pd(_mm_cmpge_pd(select, _mm_set1_pd(1.0)), _mm_cmple_pd(select, _mm_set1_pd(A)));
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

struct Ops {
    using Vec = __m128d;
    static constexpr int lanes = 2;
    static Vec load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, Vec v) { _mm_storeu_pd(p, v); }
    static Vec broadcast(const double* p) { return _mm_set1_pd(*p); }
    static Vec product(Vec samples, Vec taps)
    {
        __asm__("mulpd %[taps], %[samples]" : [samples] "+x"(samples) : [taps] "x"(taps));
        return samples;
    }
    static Vec addToSum(Vec sums, Vec terms)
    {
        __asm__("addpd %[terms], %[sums]" : [sums] "+x"(sums) : [terms] "x"(terms));
        return sums;
    }

    using Mask = __m128d;
    static Mask namesRowLanes(Vec select, std::int32_t A) { return sse2::namesRowLanes(select, A); }
    static Mask secondRowLanes(Vec select) { return _mm_cmpge_pd(select, _mm_set1_pd(2.0)); }
    static Mask sameLanes(Vec a, Vec b) { return _mm_cmpeq_pd(a, b); }
    static Mask bothLanes(Mask m, Mask n) { return _mm_and_pd(m, n); }
    static bool allLanes(Mask m) { return _mm_movemask_pd(m) == 0x3; }
    static Vec firstLane(Vec v) { return _mm_unpacklo_pd(v, v); }

    // Two rows: the first row's tap in both lanes, and the bits in which
    // the second row's differs from it, flipped in the lanes of m.
    struct TwoRowColumn {
        Vec first, difference;
    };
    static TwoRowColumn twoRowColumn(const double* p)
    {
        const Vec both = _mm_loadu_pd(p);
        const Vec first = _mm_unpacklo_pd(both, both);
        return {first, _mm_xor_pd(first, _mm_unpackhi_pd(both, both))};
    }
    static Vec pickRow(TwoRowColumn column, Mask m)
    {
        return _mm_xor_pd(column.first, _mm_and_pd(m, column.difference));
    }

    static Vec lanesAt(const double* const* rows, std::int64_t tap)
    {
        return _mm_loadh_pd(_mm_load_sd(rows[0] + tap), rows[1] + tap);
    }

    // With two rows and at most four taps the two-row taps serve a block
    // on one row too.  The rows' addresses are formed two at a time in
    // vector registers and moved from there into general registers (one at
    // a time, with the scalar rules' checks, they cost a quarter of the
    // block).
    static constexpr std::int32_t twoRowsAlwaysTaps = 4;
    static constexpr bool rowStartsInLanes = true;
    static void rowStarts(long long bank, Vec select, const double** rows)
    {
        const __m128i starts =
            _mm_add_epi64(_mm_set1_epi64x(bank), _mm_slli_epi64(rowBaseLanes(select), 3));
        rows[0] = reinterpret_cast<const double*>(_mm_cvtsi128_si64(starts));
        rows[1] = reinterpret_cast<const double*>(
            _mm_cvtsi128_si64(_mm_unpackhi_epi64(starts, starts)));
    }
};

}  // namespace sse2

#endif

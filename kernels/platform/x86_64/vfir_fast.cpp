// The vector paths of vfirAccumulate (x86-64): blocks of outputs in SSE2
// and AVX2 lanes, one output per lane, walked through the outputs by
// vfir_blocks.hpp, which says what every path keeps of the plain loop's
// arithmetic (the sse2 and avx2 paths walk their own bodies, below).  SSE2
// and AVX2 round every operation of every lane to double,
// and no instruction here fuses a multiply with an add; the platform's
// product and addToSum fix the order of the operands, so even a NaN result
// has the plain loop's bits.
#include <immintrin.h>

#include <cstdint>

#include "cpu_features.hpp"
#include "platform.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace vfir_blocks;

// SSE2 blocks: V two-lane vectors (eight, four or two body outputs), lane
// l of vector v holding output i + 2v + l.  Like the AVX2 blocks below,
// every SSE2 block runs one loop (sse2Outputs) and differs only in how it
// reads each lane's tap, which a "taps" object decides: once per tap,
// column(tap) reads what the block needs of that tap, and lane(column, v)
// forms vector v's taps from it in registers.  The body runs in blocks of
// eight; what is left of it after them, in one block of four and one of
// two where they fit.
constexpr int sse2BlockSize = 8;

template <int V, class Taps>
inline void sse2Outputs(const Call& c, Index i, const Taps& taps)
{
    const double* const x = window(c, i);
    double* const out = c.out + i;
    __m128d s[V];
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v)
        s[v] = _mm_loadu_pd(out + 2 * v);
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    for (Index m = 0; m < c.taps; ++m, tap -= stride) {
        const auto column = taps.column(tap);
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            s[v] = addToSum(s[v], product(_mm_loadu_pd(x + m + 2 * v), taps.lane(column, v)));
    }
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v)
        _mm_storeu_pd(out + 2 * v, s[v]);
}

// The selectors of V vectors, two to a vector.
template <int V>
struct Sse2Selectors {
    __m128d v[V];
};

template <int V>
inline Sse2Selectors<V> sse2Selectors(const double* select)
{
    Sse2Selectors<V> s;
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v)
        s.v[v] = _mm_loadu_pd(select + 2 * v);
    return s;
}

// All of them name a row of a Bank with `rows` rows.
template <int V>
inline bool allNameRows(std::int32_t rows, const Sse2Selectors<V>& s)
{
    __m128d named = platform::namesRowLanes(s.v[0], rows);
#pragma GCC unroll 4
    for (int v = 1; v < V; ++v)
        named = _mm_and_pd(named, platform::namesRowLanes(s.v[v], rows));
    return _mm_movemask_pd(named) == 0x3;
}

// All of them hold the value of the first (and so name the same row).
template <int V>
inline bool allSame(const Sse2Selectors<V>& s)
{
    const __m128d first = _mm_unpacklo_pd(s.v[0], s.v[0]);
    __m128d same = _mm_cmpeq_pd(s.v[0], first);
#pragma GCC unroll 4
    for (int v = 1; v < V; ++v)
        same = _mm_and_pd(same, _mm_cmpeq_pd(s.v[v], first));
    return _mm_movemask_pd(same) == 0x3;
}

// Every lane on one row: the row's tap in both lanes serves all vectors.
struct Sse2OneRowTaps {
    const double* row;
    __m128d column(Index tap) const { return _mm_set1_pd(row[tap]); }
    __m128d lane(__m128d column, int) const { return column; }
};

// Two rows: column k of Bank, tap k of both rows, is two contiguous
// doubles.  Each lane takes the first row's tap, with the bits in which the
// second row's differs flipped where its selector names the second row: a
// mask of all bits set there, no bits elsewhere.  A selector that names a
// row of two lies in [1, 2], where select - 1.0 is exact, so its rowBase
// is 1 exactly where select >= 2.0.
template <int V>
struct Sse2TwoRowBankTaps {
    const double* bank;
    __m128d takesSecond[V];
    Sse2TwoRowBankTaps(const Call& c, const Sse2Selectors<V>& s) : bank(c.bank)
    {
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            takesSecond[v] = _mm_cmpge_pd(s.v[v], _mm_set1_pd(2.0));
    }
    struct Column {
        __m128d first, difference;
    };
    Column column(Index tap) const
    {
        const __m128d both = _mm_loadu_pd(bank + tap);
        const __m128d first = _mm_unpacklo_pd(both, both);
        return {first, _mm_xor_pd(first, _mm_unpackhi_pd(both, both))};
    }
    __m128d lane(Column column, int v) const
    {
        return _mm_xor_pd(column.first, _mm_and_pd(takesSecond[v], column.difference));
    }
};

// Bank's address as the integer that vector code adds byte offsets to.
long long bankAddress(const Call& c)
{
    return static_cast<long long>(reinterpret_cast<std::uintptr_t>(c.bank));
}

// Any rows: each lane's tap loaded from its own row.  The rows' addresses
// are formed two at a time in vector registers and moved from there into
// general registers (one at a time, with the scalar rules' checks, they
// cost a quarter of the block).  The caller has checked that every
// selector names a row, so no selector outside [1, A] is ever converted.
template <int V>
struct Sse2EachRowTaps {
    const double* rows[2 * V];
    Sse2EachRowTaps(const Call& c, const Sse2Selectors<V>& s)
    {
        const __m128i bank = _mm_set1_epi64x(bankAddress(c));
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
            const __m128i starts =
                _mm_add_epi64(bank, _mm_slli_epi64(platform::rowBaseLanes(s.v[v]), 3));
            rows[2 * v] = reinterpret_cast<const double*>(_mm_cvtsi128_si64(starts));
            rows[2 * v + 1] = reinterpret_cast<const double*>(
                _mm_cvtsi128_si64(_mm_unpackhi_epi64(starts, starts)));
        }
    }
    Index column(Index tap) const { return tap; }
    __m128d lane(Index tap, int v) const
    {
        return _mm_loadh_pd(_mm_load_sd(rows[2 * v] + tap), rows[2 * v + 1] + tap);
    }
};

// With two rows and at most this many taps the two-row block serves a
// block on one row too, and testing for one row would cost about what the
// one-row block saves.
constexpr std::int32_t sse2TwoRowsAlwaysTaps = 4;

template <int V>
inline bool sse2Block(const Call& c, Index i)
{
    const Sse2Selectors<V> s = sse2Selectors<V>(c.select + i);
    // Checked first, so that no selector outside [1, A] is ever converted.
    if (!allNameRows(c.rows, s))
        return false;
    const bool oneRowTestPays = c.rows != 2 || c.taps > sse2TwoRowsAlwaysTaps;
    if (oneRowTestPays && allSame(s))
        sse2Outputs<V>(c, i, Sse2OneRowTaps{rowStart(c, c.select[i])});
    else if (c.rows == 2)
        sse2Outputs<V>(c, i, Sse2TwoRowBankTaps<V>(c, s));
    else
        sse2Outputs<V>(c, i, Sse2EachRowTaps<V>(c, s));
    return true;
}

// The sse2 path's body, outputs i .. end-1, advancing i past each block
// done; false, with i at the failing block, on a bad selector.
bool sse2Body(const Call& c, Index& i, Index end)
{
    return accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<4>(call, at); },
               sse2BlockSize) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<2>(call, at); }, 4) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<1>(call, at); }, 2);
}

// The AVX2 paths: four-lane vectors, lane l of vector v holding output
// i + 4v + l of a block of body outputs from i.  All of them share one
// block loop (avx2Outputs); they differ in how a block reads each lane's
// tap, which a "taps" object decides: once per tap, column(tap) reads what
// the block needs of that tap, and lane(column, v) forms vector v's taps
// from it, so that nothing is stored between the two.
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

constexpr int avx2BlockSize = 16;

// sum + samples * taps in every lane: the product rounded to double, then
// the sum.
AVX2_INLINE __m256d addProduct(__m256d sum, __m256d samples, __m256d taps)
{
    return addToSum(sum, product(samples, taps));
}

// Term m (tap offset `tap`) of V vectors of sums s over the window x.
template <int V, class Taps>
AVX2_INLINE void addTerm(__m256d* s, const double* x, Index m, Index tap, const Taps& taps)
{
    const auto column = taps.column(tap);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        s[v] = addProduct(s[v], _mm256_loadu_pd(x + m + 4 * v), taps.lane(column, v));
}

// V vectors of body outputs from i, each lane's taps from `taps`; the loop
// over the terms unrolled four times where `unrolled` (the blocks whose
// vectors load taps beside permuting them gain from it, the others lose).
template <int V, class Taps, bool unrolled = false>
AVX2_INLINE void avx2Outputs(const Call& c, Index i, const Taps& taps)
{
    const double* const x = window(c, i);
    double* const out = c.out + i;
    __m256d s[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        s[v] = _mm256_loadu_pd(out + 4 * v);
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    if constexpr (unrolled) {
#pragma GCC unroll 4
        for (Index m = 0; m < c.taps; ++m, tap -= stride)
            addTerm<V>(s, x, m, tap, taps);
    } else {
        for (Index m = 0; m < c.taps; ++m, tap -= stride)
            addTerm<V>(s, x, m, tap, taps);
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        _mm256_storeu_pd(out + 4 * v, s[v]);
}

// Every lane on one row: one broadcast serves them all.
struct OneRowTaps {
    const double* row;
    AVX2_INLINE __m256d column(Index tap) const { return _mm256_broadcast_sd(row + tap); }
    AVX2_INLINE __m256d lane(__m256d column, int) const { return column; }
};

// Two rows, first and second, for V vectors: a lane whose mask is set
// takes the second.
template <int V>
struct TwoRowTaps {
    const double* first;
    const double* second;
    __m256d takesSecond[V];
    struct Column {
        __m256d first, second;
    };
    AVX2_INLINE Column column(Index tap) const
    {
        return {_mm256_broadcast_sd(first + tap), _mm256_broadcast_sd(second + tap)};
    }
    AVX2_INLINE __m256d lane(Column column, int v) const
    {
        return _mm256_blendv_pd(column.first, column.second, takesSecond[v]);
    }
};

// Two rows split at vector q: the vectors before it on the first row, those
// after it on the second, and only vector q blending the two.
template <int q>
struct SplitRowTaps {
    const double* first;
    const double* second;
    __m256d takesSecond;  // vector q's mask
    struct Column {
        __m256d first, second;
    };
    AVX2_INLINE Column column(Index tap) const
    {
        return {_mm256_broadcast_sd(first + tap), _mm256_broadcast_sd(second + tap)};
    }
    AVX2_INLINE __m256d lane(Column column, int v) const
    {
        if (v < q)
            return column.first;
        if (v > q)
            return column.second;
        return _mm256_blendv_pd(column.first, column.second, takesSecond);
    }
};

// The row bases of the four selectors from `select`, in 64-bit lanes.
AVX2_INLINE __m256i rowBasesOf(const double* select)
{
    return platform::rowBaseLanes(_mm256_loadu_pd(select));
}

// Two rows: column k of Bank, its taps k of both rows, is two contiguous
// doubles, broadcast to both halves of the vector; an in-lane permute then
// picks each lane's row (bit 1 of each 64-bit control element).
template <int V>
struct TwoRowBankTaps {
    const double* bank;
    __m256i control[V];
    AVX2_INLINE explicit TwoRowBankTaps(const Call& c, const double* select) : bank(c.bank)
    {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            control[v] = _mm256_slli_epi64(rowBasesOf(select + 4 * v), 1);
    }
    AVX2_INLINE __m256d column(Index tap) const
    {
        return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(bank + tap));
    }
    AVX2_INLINE __m256d lane(__m256d column, int v) const
    {
        return _mm256_permutevar_pd(column, control[v]);
    }
};

// *p0 .. *p3 in lanes 0 .. 3.
AVX2_INLINE __m256d lanesOf(const double* p0, const double* p1, const double* p2,
                            const double* p3)
{
    const __m128d low = _mm_loadh_pd(_mm_load_sd(p0), p1);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(p2), p3);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// Any rows, for V vectors: each lane's tap loaded from its own row
// (gathering them costs more than building the vector from two-lane
// halves).  The caller has checked that every selector names a row.  The
// rows' addresses are formed four at a time in vector registers: one at a
// time, with the scalar rules' checks, they cost a quarter of the block.
template <int V>
struct EachRowTaps {
    const double* rows[4 * V];
    AVX2_INLINE EachRowTaps(const Call& c, Index i)
    {
        const __m256i bank = _mm256_set1_epi64x(bankAddress(c));
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
            const __m256i bytes = _mm256_slli_epi64(rowBasesOf(c.select + i + 4 * v), 3);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 4 * v),
                                _mm256_add_epi64(bank, bytes));
        }
    }
    AVX2_INLINE Index column(Index tap) const { return tap; }
    AVX2_INLINE __m256d lane(Index tap, int v) const
    {
        return lanesOf(rows[4 * v] + tap, rows[4 * v + 1] + tap, rows[4 * v + 2] + tap,
                       rows[4 * v + 3] + tap);
    }
};

// *p0 .. *p3 in lanes 0 .. 3 as the avx2 path builds them beside permutes:
// lanes 0-1 as lanesOf does, lanes 2-3 broadcast and blended in, since
// the 128-bit insert issues once a cycle on the pipes the permutes need and
// the blends run on any.
AVX2_INLINE __m256d lanesBesidePermutes(const double* p0, const double* p1, const double* p2,
                                        const double* p3)
{
    const __m128d low = _mm_loadh_pd(_mm_load_sd(p0), p1);
    const __m256d high = _mm256_blend_pd(_mm256_broadcast_sd(p2), _mm256_broadcast_sd(p3), 0x8);
    return _mm256_blend_pd(_mm256_castpd128_pd256(low), high, 0xC);
}

// How much of column k of Bank (its A contiguous doubles, taps k of rows
// 1 .. A) the blocks read, in one or two vectors: three rows (the fourth
// element masked off, since the last column ends Bank), four, or five to
// eight (the second vector masked to rows 5 .. A; with eight rows a plain
// load would do, but the compiler folds it into each permute, which
// measured slower).
enum class BankColumn { threeRows, fourRows, upToEightRows };

// Three to eight rows, V vectors of outputs from i: vector v picks each
// lane's tap from column k of Bank, unless bit v of `loaded` is set, in
// which case it loads each lane's tap from its own row.  A permute of
// 32-bit elements (each lane's pair 2r, 2r+1, r its row base, in the low
// three bits of each element, all the permute reads) picks from the
// column's rows 1-4; with more rows a second permute picks from rows 5-8
// and a blend on bit 63 of the same control (bit 2 of r) takes the lanes
// on those.  The permutes issue little more than every other cycle, on the
// pipes the products need, while the loads wait on the load ports: a
// block that mixes the two keeps both busy.  The caller has checked that
// every selector names a row.
template <int V, unsigned loaded, BankColumn rows>
struct BankColumnTaps {
    static constexpr bool loads(int v) { return (loaded >> v & 1u) != 0; }
    static constexpr bool twoVectors = rows == BankColumn::upToEightRows;
    const double* bank;
    __m256i upperRows;  // the second vector's lanes that lie in the column
    __m256i picks[V];
    const double* rowsOf[4 * V];
    AVX2_INLINE BankColumnTaps(const Call& c, Index i) : bank(c.bank)
    {
        upperRows =
            _mm256_cmpgt_epi64(_mm256_set1_epi64x(c.rows - 4), _mm256_setr_epi64x(0, 1, 2, 3));
        const __m256i bankBytes = _mm256_set1_epi64x(bankAddress(c));
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const __m256i bases = rowBasesOf(c.select + i + 4 * v);
            if (loads(v)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(rowsOf + 4 * v),
                                    _mm256_add_epi64(bankBytes, _mm256_slli_epi64(bases, 3)));
            } else {
                const __m256i low = _mm256_slli_epi64(bases, 1);
                const __m256i high = _mm256_add_epi64(low, _mm256_set1_epi64x(1));
                picks[v] = _mm256_or_si256(_mm256_or_si256(low, _mm256_slli_epi64(high, 32)),
                                           _mm256_slli_epi64(bases, 61));
            }
        }
    }
    struct Column {
        Index tap;
        __m256d low, high;
    };
    AVX2_INLINE Column column(Index tap) const
    {
        const double* const k = bank + tap;
        const __m256d low = rows == BankColumn::threeRows
                                ? _mm256_maskload_pd(k, _mm256_set_epi64x(0, -1, -1, -1))
                                : _mm256_loadu_pd(k);
        if (twoVectors)
            return {tap, low, _mm256_maskload_pd(k + 4, upperRows)};
        return {tap, low, low};
    }
    AVX2_INLINE __m256d lane(const Column& k, int v) const
    {
        if (loads(v))
            return lanesBesidePermutes(rowsOf[4 * v] + k.tap, rowsOf[4 * v + 1] + k.tap,
                                       rowsOf[4 * v + 2] + k.tap, rowsOf[4 * v + 3] + k.tap);
        const __m256d low =
            _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(k.low), picks[v]));
        if (!twoVectors)
            return low;
        const __m256d high =
            _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(k.high), picks[v]));
        return _mm256_blendv_pd(low, high, _mm256_castsi256_pd(picks[v]));
    }
};

// The sixteen selectors from `select`, four to a vector.
struct Selectors16 {
    __m256d v[4];
};

AVX2_INLINE Selectors16 selectors16(const double* select)
{
    return {{_mm256_loadu_pd(select), _mm256_loadu_pd(select + 4), _mm256_loadu_pd(select + 8),
             _mm256_loadu_pd(select + 12)}};
}

// Bit 4v + l set where lane l of vector v satisfies `cmp` against value.
template <int cmp>
AVX2_INLINE int laneMask(const Selectors16& s, __m256d value)
{
    return _mm256_movemask_pd(_mm256_cmp_pd(s.v[0], value, cmp)) |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[1], value, cmp)) << 4 |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[2], value, cmp)) << 8 |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[3], value, cmp)) << 12;
}

constexpr int allSixteen = 0xFFFF;

// All sixteen name a row.
AVX2_INLINE bool allNameRows(const Call& c, const Selectors16& s)
{
    const __m256d named =
        _mm256_and_pd(_mm256_and_pd(platform::namesRowLanes(s.v[0], c.rows),
                                    platform::namesRowLanes(s.v[1], c.rows)),
                      _mm256_and_pd(platform::namesRowLanes(s.v[2], c.rows),
                                    platform::namesRowLanes(s.v[3], c.rows)));
    return _mm256_movemask_pd(named) == 0xF;
}

// Sixteen outputs from i, each lane's tap loaded from its own row, in two
// halves of eight: the addresses of eight rows stay in registers, those of
// sixteen do not, and reloading them costs more than the halves' shorter
// chains of additions.
__attribute__((target("avx2"), noinline)) void avx2EachRow(const Call& c, Index i)
{
    avx2Outputs<2>(c, i, EachRowTaps<2>(c, i));
    avx2Outputs<2>(c, i + 8, EachRowTaps<2>(c, i + 8));
}

// The blocks of the avx2Loads path, the AVX2 blocks of the previous
// release: sixteen outputs, all on one row or each lane's tap loaded from
// its own row, all sixteen in one loop.
__attribute__((target("avx2"), noinline)) void avx2EachRowOf16(const Call& c, Index i)
{
    avx2Outputs<4>(c, i, EachRowTaps<4>(c, i));
}

__attribute__((target("avx2"))) bool avx2LoadsBlock(const Call& c, Index i)
{
    const double* const select = c.select + i;
    const Selectors16 s = selectors16(select);
    // Checked first, so that no selector outside [1, A] is ever converted.
    if (!allNameRows(c, s))
        return false;
    if (laneMask<_CMP_EQ_OQ>(s, _mm256_broadcast_sd(select)) == allSixteen)
        avx2Outputs<4>(c, i, OneRowTaps{rowStart(c, select[0])});
    else
        avx2EachRowOf16(c, i);
    return true;
}

// Outputs from i on the rows of first and last, the selectors' values: a
// lane takes last's row where its selector equals last.
template <int V>
AVX2_INLINE void avx2TwoRows(const Call& c, Index i, const Selectors16* s, __m256d last)
{
    const double* const select = c.select + i;
    TwoRowTaps<V> taps{rowStart(c, select[0]),
                       rowStart(c, select[4 * V - 1]),
                       {}};
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        taps.takesSecond[v] = _mm256_cmp_pd(s[v / 4].v[v % 4], last, _CMP_EQ_OQ);
    avx2Outputs<V>(c, i, taps);
}

// V vectors of outputs from i, A from 2 to 4, each lane's tap picked from
// Bank's column; in blocks of eight vectors, with three or four rows, the
// last vector's taps loaded from their rows.
template <int V>
AVX2_INLINE void avx2FromColumns(const Call& c, Index i)
{
    constexpr unsigned loaded = V == 8 ? 0x80u : 0u;
    if (c.rows == 2)
        avx2Outputs<V>(c, i, TwoRowBankTaps<V>(c, c.select + i));
    else if (c.rows == 3)
        avx2Outputs<V>(c, i, BankColumnTaps<V, loaded, BankColumn::threeRows>(c, i));
    else
        avx2Outputs<V>(c, i, BankColumnTaps<V, loaded, BankColumn::fourRows>(c, i));
}

// Sixteen outputs from i, A from 5 to 8: vectors 0 and 2 pick each lane's
// tap from Bank's column, vectors 1 and 3 load it from its row.
__attribute__((target("avx2"), noinline)) void avx2UpToEightRows(const Call& c, Index i)
{
    using Taps = BankColumnTaps<4, 0xAu, BankColumn::upToEightRows>;
    avx2Outputs<4, Taps, true>(c, i, Taps(c, i));
}

// Thirty-two outputs from i whose first `firstCount` (1 .. 31) selectors
// equal first and the others last: eight vectors, only the one that holds
// the change blending the two rows' taps.
template <int q>
AVX2_INLINE void avx2SplitAt(const Call& c, Index i, const Selectors16* s, __m256d last)
{
    const double* const select = c.select + i;
    const SplitRowTaps<q> taps{rowStart(c, select[0]),
                               rowStart(c, select[31]),
                               _mm256_cmp_pd(s[q / 4].v[q % 4], last, _CMP_EQ_OQ)};
    avx2Outputs<8>(c, i, taps);
}

__attribute__((target("avx2"))) void avx2Split(const Call& c, Index i, const Selectors16* s,
                                               __m256d last, int firstCount)
{
    switch (firstCount / 4) {
    case 0: return avx2SplitAt<0>(c, i, s, last);
    case 1: return avx2SplitAt<1>(c, i, s, last);
    case 2: return avx2SplitAt<2>(c, i, s, last);
    case 3: return avx2SplitAt<3>(c, i, s, last);
    case 4: return avx2SplitAt<4>(c, i, s, last);
    case 5: return avx2SplitAt<5>(c, i, s, last);
    case 6: return avx2SplitAt<6>(c, i, s, last);
    default: return avx2SplitAt<7>(c, i, s, last);
    }
}

// The avx2 path's body, outputs i .. end-1, advancing i past each block
// done; false, with i at the failing block, on a bad selector.
//
// Thirty-two outputs whose selectors hold at most two values, the first's
// and the last's (one row, or where one run on a row meets the next), run
// in eight vectors, which keep both adders busy (fewer wait on each
// vector's additions), reading one or both rows' taps by broadcast.  Other
// outputs go sixteen at a time: on one or two rows likewise; with A from 2
// to 4, thirty-two at a time where they can, each lane's tap picked from
// Bank's column by a permute (with three or four rows, the last vector of
// the thirty-two loading its lanes' taps instead); with A from 5 to 8, half
// the vectors picking from the column by two permutes and a blend, half
// loading; with more rows, each lane's tap loaded from its own row.
__attribute__((target("avx2"))) bool avx2Body(const Call& c, Index& i, Index end)
{
    while (i + avx2BlockSize <= end) {
        const double* const select = c.select + i;
        Selectors16 s[2];
        s[0] = selectors16(select);
        if (!allNameRows(c, s[0]))
            return false;
        const __m256d first = _mm256_broadcast_sd(select);
        const __m256d last = _mm256_broadcast_sd(select + avx2BlockSize - 1);
        const int sameAsFirst = laneMask<_CMP_EQ_OQ>(s[0], first);
        const bool twoValues = (sameAsFirst | laneMask<_CMP_EQ_OQ>(s[0], last)) == allSixteen;
        // Thirty-two on two rows or one start with sixteen on two or one.
        if (twoValues && i + 2 * avx2BlockSize <= end) {
            s[1] = selectors16(select + avx2BlockSize);
            const int nextSameAsFirst = laneMask<_CMP_EQ_OQ>(s[1], first);
            if ((sameAsFirst & nextSameAsFirst) == allSixteen) {
                avx2Outputs<8>(c, i, OneRowTaps{rowStart(c, select[0])});
                i += 2 * avx2BlockSize;
                continue;
            }
            // The selectors of the second sixteen equal the first, which
            // names a row, or the last, whose row is checked here.
            const __m256d lastOf32 = _mm256_broadcast_sd(select + 2 * avx2BlockSize - 1);
            const unsigned firsts = unsigned(sameAsFirst) | unsigned(nextSameAsFirst) << 16;
            const unsigned lasts = unsigned(laneMask<_CMP_EQ_OQ>(s[0], lastOf32)) |
                                   unsigned(laneMask<_CMP_EQ_OQ>(s[1], lastOf32)) << 16;
            if ((firsts | lasts) == 0xFFFFFFFFu &&
                namesRow(select[2 * avx2BlockSize - 1], c.rows)) {
                // One run meeting the next: the firsts, then the lasts.
                if ((firsts & (firsts + 1)) == 0)
                    avx2Split(c, i, s, lastOf32, __builtin_popcount(firsts));
                else
                    avx2TwoRows<8>(c, i, s, lastOf32);
                i += 2 * avx2BlockSize;
                continue;
            }
        }
        if (sameAsFirst == allSixteen) {
            avx2Outputs<4>(c, i, OneRowTaps{rowStart(c, select[0])});
        } else if (twoValues) {
            avx2TwoRows<4>(c, i, s, last);
        } else if (c.rows < 2 || c.rows > 8) {
            avx2EachRow(c, i);
        } else if (c.rows > 4) {
            // Two such blocks where the next sixteen name rows too: one
            // classification for both.
            if (i + 2 * avx2BlockSize <= end &&
                allNameRows(c, selectors16(select + avx2BlockSize))) {
                avx2UpToEightRows(c, i);
                i += avx2BlockSize;
            }
            avx2UpToEightRows(c, i);
        } else if (i + 2 * avx2BlockSize <= end &&
                   allNameRows(c, selectors16(select + avx2BlockSize))) {
            avx2FromColumns<8>(c, i);
            i += avx2BlockSize;
        } else {
            avx2FromColumns<4>(c, i);
        }
        i += avx2BlockSize;
    }
    return true;
}

#undef AVX2_INLINE

// Asking the processor whether it has AVX2 costs three cpuid instructions,
// which a hypervisor may trap: about 0.9 us each on the machine measured
// (bench/RESULTS.md), as much as several thousand terms.  Below this many
// body terms the call runs the SSE2 path without asking; from it on, the
// AVX2 path where there is one.  The threshold is where, at K = 32, the
// AVX2 path with the check catches up with the SSE2 path for runs on one
// row (about 24,000 terms; with random rows about 32,000), which keeps the
// public entry's worst ratio to the faster path near its least.
constexpr Index avx2MinimumTerms = Index{3} << 13;

// The widest vector path worth asking for, for a call whose body has the
// given number of outputs with all K terms.
VfirPath widestVectorPath(Index bodyOutputs, std::int32_t taps)
{
    if (bodyOutputs * taps < avx2MinimumTerms)
        return VfirPath::sse2;
    return platform::cpuHasAvx2() ? VfirPath::avx2 : VfirPath::sse2;
}


}  // namespace

bool vfirPathRuns(VfirPath path)
{
    const bool avx2 = path == VfirPath::avx2 || path == VfirPath::avx2Loads;
    return !avx2 || platform::cpuHasAvx2();
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    if (sharesStorage(Out, N, Signal, Bank, A, K, Select, Shift))
        return VfirPath::plain;
    const BodyRange body = bodyRange(N, K, Shift);
    return widestVectorPath(body.end - body.begin, K);
}

VfirStatus vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N, const double* Signal,
                                const double* Bank, std::int32_t A, std::int32_t K,
                                const double* Select, std::int32_t Shift)
{
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::registers:
        return accumulate(c, registersBlock, registersBlockSize);
    case VfirPath::sse2:
        return accumulateWith(c, [&](Index& i, Index end) { return sse2Body(c, i, end); });
    case VfirPath::avx2Loads:
        return accumulate(c, avx2LoadsBlock, avx2BlockSize);
    case VfirPath::avx2:
        return accumulateWith(c, [&](Index& i, Index end) { return avx2Body(c, i, end); });
    case VfirPath::plain:
        break;
    }
    return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
}

// Eight selectors to a branch, in four two-lane vectors; the last N mod 8
// one at a time, so that nothing past Select[N-1] is read.
bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A)
{
    Index i = 0;
    for (; i + sse2BlockSize <= N; i += sse2BlockSize)
        if (!allNameRows(A, sse2Selectors<4>(Select + i)))
            return false;
    return vfirSelectorsNameRowsPlain(Select + i, static_cast<std::int32_t>(N - i), A);
}

// The AVX2 paths of vfirAccumulate (x86-64): blocks of body outputs in
// four-lane AVX2 vectors, one output per lane, on the shared block loop
// (../../vector_blocks.hpp), walked through the outputs by vfir_blocks.hpp,
// which says what every path keeps of the plain loop's arithmetic.  AVX2
// rounds every operation of every lane to double, no instruction here
// fuses a multiply with an add (the build forbids contraction, and the
// target's product and addToSum are written out), and those fix the order
// of the operands, so even a NaN result has the plain loop's bits.
//
// This source is compiled for AVX2 as a whole (-mavx2), so any instruction
// in its object may be an AVX2 one, and nothing of it may run before the
// processor check.  Only the entries of vector_bodies.hpp leave it.  Every
// header of the kernels is therefore included inside an unnamed namespace:
// an inline function of a shared header compiled here is then this
// object's own, and the linker cannot pick it for a caller in another
// object, which would run it on a processor without AVX2.  The standard
// and system headers those headers use are included first, outside, so
// that their include guards keep them there; vfir_call.hpp, a plain struct,
// is shared through vector_bodies.hpp.
#include <immintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "vector_bodies.hpp"

namespace {

#include "avx2_ops.hpp"
#include "platform.hpp"
#include "vector_blocks.hpp"
#include "vfir_blocks.hpp"

using namespace vfir_blocks;

// Lane l of vector v holds output i + 4v + l of a block of body outputs
// from i.  The blocks differ in how they read each lane's tap.
constexpr int avx2BlockSize = 16;

template <int V, class Taps, bool unrolled = false>
inline void avx2Outputs(const Call& c, Index i, const Taps& taps)
{
    vectorOutputs<avx2::Ops, V, Taps, unrolled>(c, i, taps);
}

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
    inline Column column(Index tap) const
    {
        return {_mm256_broadcast_sd(first + tap), _mm256_broadcast_sd(second + tap)};
    }
    inline __m256d lane(Column column, int v) const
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
    inline Column column(Index tap) const
    {
        return {_mm256_broadcast_sd(first + tap), _mm256_broadcast_sd(second + tap)};
    }
    inline __m256d lane(Column column, int v) const
    {
        if (v < q)
            return column.first;
        if (v > q)
            return column.second;
        return _mm256_blendv_pd(column.first, column.second, takesSecond);
    }
};

// The row bases of the four selectors from `select`, in 64-bit lanes.
inline __m256i rowBasesOf(const double* select)
{
    return avx2::rowBaseLanes(_mm256_loadu_pd(select));
}

// Two rows: column k of Bank, its taps k of both rows, is two contiguous
// doubles, broadcast to both halves of the vector; an in-lane permute then
// picks each lane's row (bit 1 of each 64-bit control element).
template <int V>
struct TwoRowBankTaps {
    const double* bank;
    __m256i control[V];
    inline explicit TwoRowBankTaps(const Call& c, const double* select) : bank(c.bank)
    {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            control[v] = _mm256_slli_epi64(rowBasesOf(select + 4 * v), 1);
    }
    inline __m256d column(Index tap) const
    {
        return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(bank + tap));
    }
    inline __m256d lane(__m256d column, int v) const
    {
        return _mm256_permutevar_pd(column, control[v]);
    }
};

// *p0 .. *p3 in lanes 0 .. 3.
inline __m256d lanesOf(const double* p0, const double* p1, const double* p2,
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
    inline EachRowTaps(const Call& c, Index i)
    {
        const __m256i bank = _mm256_set1_epi64x(bankAddress(c));
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
            const __m256i bytes = _mm256_slli_epi64(rowBasesOf(c.select + i + 4 * v), 3);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 4 * v),
                                _mm256_add_epi64(bank, bytes));
        }
    }
    inline Index column(Index tap) const { return tap; }
    inline __m256d lane(Index tap, int v) const
    {
        return lanesOf(rows[4 * v] + tap, rows[4 * v + 1] + tap, rows[4 * v + 2] + tap,
                       rows[4 * v + 3] + tap);
    }
};

// *p0 .. *p3 in lanes 0 .. 3 as the avx2 path builds them beside permutes:
// lanes 0-1 as lanesOf does, lanes 2-3 broadcast and blended in, since
// the 128-bit insert issues once a cycle on the pipes the permutes need and
// the blends run on any.
inline __m256d lanesBesidePermutes(const double* p0, const double* p1, const double* p2,
                                        const double* p3)
{
    const __m128d low = _mm_loadh_pd(_mm_load_sd(p0), p1);
    const __m256d high = _mm256_blend_pd(avx2::opaque(_mm256_broadcast_sd(p2)),
                                         avx2::opaque(_mm256_broadcast_sd(p3)), 0x8);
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
    Index rowBases[4 * V];  // the loading vectors' lanes' rows, as offsets in a column
    inline BankColumnTaps(const Call& c, Index i) : bank(c.bank)
    {
        upperRows =
            _mm256_cmpgt_epi64(_mm256_set1_epi64x(c.rows - 4), _mm256_setr_epi64x(0, 1, 2, 3));
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const __m256i bases = rowBasesOf(c.select + i + 4 * v);
            if (loads(v)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(rowBases + 4 * v), bases);
            } else {
                const __m256i low = _mm256_slli_epi64(bases, 1);
                const __m256i high = _mm256_add_epi64(low, _mm256_set1_epi64x(1));
                picks[v] = _mm256_or_si256(_mm256_or_si256(low, _mm256_slli_epi64(high, 32)),
                                           _mm256_slli_epi64(bases, 61));
            }
        }
    }
    struct Column {
        const double* k;  // the column: row r's tap at k[r]
        __m256d low, high;
    };
    inline Column column(Index tap) const
    {
        // The loading lanes' addresses are k plus their rows' offsets: the
        // offsets and this one pointer stay in registers.
        const double* const k = loaded != 0u ? avx2::opaque(bank + tap) : bank + tap;
        const __m256d low = rows == BankColumn::threeRows
                                ? _mm256_maskload_pd(k, _mm256_set_epi64x(0, -1, -1, -1))
                                : _mm256_loadu_pd(k);
        if (twoVectors)
            return {k, low, _mm256_maskload_pd(k + 4, upperRows)};
        return {k, low, low};
    }
    inline __m256d lane(const Column& k, int v) const
    {
        if (loads(v))
            return lanesBesidePermutes(k.k + rowBases[4 * v], k.k + rowBases[4 * v + 1],
                                       k.k + rowBases[4 * v + 2], k.k + rowBases[4 * v + 3]);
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

inline Selectors16 selectors16(const double* select)
{
    return {{_mm256_loadu_pd(select), _mm256_loadu_pd(select + 4), _mm256_loadu_pd(select + 8),
             _mm256_loadu_pd(select + 12)}};
}

// Bit 4v + l set where lane l of vector v satisfies `cmp` against value.
template <int cmp>
inline int laneMask(const Selectors16& s, __m256d value)
{
    return _mm256_movemask_pd(_mm256_cmp_pd(s.v[0], value, cmp)) |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[1], value, cmp)) << 4 |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[2], value, cmp)) << 8 |
           _mm256_movemask_pd(_mm256_cmp_pd(s.v[3], value, cmp)) << 12;
}

constexpr int allSixteen = 0xFFFF;

// All sixteen name a row.
inline bool allNameRows(const Call& c, const Selectors16& s)
{
    const __m256d named =
        _mm256_and_pd(_mm256_and_pd(avx2::namesRowLanes(s.v[0], c.rows),
                                    avx2::namesRowLanes(s.v[1], c.rows)),
                      _mm256_and_pd(avx2::namesRowLanes(s.v[2], c.rows),
                                    avx2::namesRowLanes(s.v[3], c.rows)));
    return _mm256_movemask_pd(named) == 0xF;
}

// Sixteen outputs from i, each lane's tap loaded from its own row, in two
// halves of eight: the addresses of eight rows stay in registers, those of
// sixteen do not, and reloading them costs more than the halves' shorter
// chains of additions.
__attribute__((noinline)) void avx2EachRow(const Call& c, Index i)
{
    avx2Outputs<2>(c, i, EachRowTaps<2>(c, i));
    avx2Outputs<2>(c, i + 8, EachRowTaps<2>(c, i + 8));
}

// Outputs from i on the rows of first and last, the selectors' values: a
// lane takes last's row where its selector equals last.
template <int V>
inline void avx2TwoRows(const Call& c, Index i, const Selectors16* s, __m256d last)
{
    const double* const select = c.select + i;
    TwoRowTaps<V> taps{rowStart(c, select[0]),
                       rowStart(c, select[4 * V - 1]),
                       {}};
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        taps.takesSecond[v] = avx2::opaque(_mm256_cmp_pd(s[v / 4].v[v % 4], last, _CMP_EQ_OQ));
    avx2Outputs<V>(c, i, taps);
}

// V vectors of outputs from i, A from 2 to 4, each lane's tap picked from
// Bank's column; in blocks of eight vectors, with three or four rows, the
// last vector's taps loaded from their rows.
template <int V>
inline void avx2FromColumns(const Call& c, Index i)
{
    constexpr unsigned loaded = V == 8 ? 0x80u : 0u;
    if (c.rows == 2)
        avx2Outputs<V>(c, i, TwoRowBankTaps<V>(c, c.select + i));
    else if (c.rows == 3)
        avx2Outputs<V>(c, i, BankColumnTaps<V, loaded, BankColumn::threeRows>(c, i));
    else
        avx2Outputs<V>(c, i, BankColumnTaps<V, loaded, BankColumn::fourRows>(c, i));
}

// `blocks` blocks of sixteen outputs from i, A from 5 to 8: in each,
// vectors 0 and 2 pick each lane's tap from Bank's column, vectors 1 and 3
// load it from its row.  One call serves both halves of thirty-two outputs:
// under the 64-bit Windows convention every call saves and restores the
// ten vector registers (xmm6 .. xmm15) the block uses.
__attribute__((noinline)) void avx2UpToEightRows(const Call& c, Index i, int blocks)
{
    using Taps = BankColumnTaps<4, 0xAu, BankColumn::upToEightRows>;
    for (int b = 0; b < blocks; ++b, i += avx2BlockSize)
        avx2Outputs<4, Taps, avx2::unrollMixedTaps>(c, i, Taps(c, i));
}

// Thirty-two outputs from i whose first `firstCount` (1 .. 31) selectors
// equal first and the others last: eight vectors, only the one that holds
// the change blending the two rows' taps.
template <int q>
inline void avx2SplitAt(const Call& c, Index i, const Selectors16* s, __m256d last)
{
    const double* const select = c.select + i;
    const SplitRowTaps<q> taps{rowStart(c, select[0]),
                               rowStart(c, select[31]),
                               _mm256_cmp_pd(s[q / 4].v[q % 4], last, _CMP_EQ_OQ)};
    avx2Outputs<8>(c, i, taps);
}

void avx2Split(const Call& c, Index i, const Selectors16* s, __m256d last, int firstCount)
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

#ifdef KERNELS_TEST_BUILD

// The blocks of the avx2Loads path, the AVX2 blocks of the previous
// release: sixteen outputs, all on one row or each lane's tap loaded from
// its own row, all sixteen in one loop.
__attribute__((noinline)) void avx2EachRowOf16(const Call& c, Index i)
{
    avx2Outputs<4>(c, i, EachRowTaps<4>(c, i));
}

bool loadsBlock(const Call& c, Index i)
{
    const double* const select = c.select + i;
    const Selectors16 s = selectors16(select);
    // Checked first, so that no selector outside [1, A] is ever converted.
    if (!allNameRows(c, s))
        return false;
    if (laneMask<_CMP_EQ_OQ>(s, _mm256_broadcast_sd(select)) == allSixteen)
        avx2Outputs<4>(c, i, OneRowTaps<avx2::Ops>{rowStart(c, select[0])});
    else
        avx2EachRowOf16(c, i);
    return true;
}

#endif

// A block of the avx2 body as its classifier finds it: the kind, how many
// outputs it spans (avx2BlockSize or twice that), and what the kind's block
// needs of the selectors.
struct Avx2Classified {
    vfir_x86_64::Avx2Block kind;
    int outputs;
    int firstCount;    // runChanges: the outputs on the first run's row (1 .. 31)
    Selectors16 s[2];  // the block's selectors (s[1] where it spans 32)
    __m256d last;      // runChanges, twoRows: the second row's selector in every lane
};

// What the body runs at output i.  Thirty-two outputs whose selectors hold
// at most two values, the first's and the last's (one row, or where one run
// on a row meets the next), run in eight vectors, which keep both adders
// busy (fewer wait on each vector's additions), reading one or both rows'
// taps by broadcast.  Other outputs go sixteen at a time: on one or two
// rows likewise; with A from 2 to 4, thirty-two at a time where they can,
// each lane's tap picked from Bank's column by a permute (with three or
// four rows, the last vector of the thirty-two loading its lanes' taps
// instead); with A from 5 to 8, half the vectors picking from the column by
// two permutes and a blend, half loading; with more rows, each lane's tap
// loaded from its own row.  Every selector of the block is checked before
// any is converted.
__attribute__((always_inline)) inline Avx2Classified classifyAvx2Block(const Call& c, Index i,
                                                                       Index end)
{
    using vfir_x86_64::Avx2Block;
    Avx2Classified b;
    const double* const select = c.select + i;
    b.s[0] = selectors16(select);
    b.outputs = avx2BlockSize;
    if (!allNameRows(c, b.s[0])) {
        b.kind = Avx2Block::stops;
        return b;
    }
    const __m256d first = _mm256_broadcast_sd(select);
    const __m256d last = _mm256_broadcast_sd(select + avx2BlockSize - 1);
    const int sameAsFirst = laneMask<_CMP_EQ_OQ>(b.s[0], first);
    const bool twoValues = (sameAsFirst | laneMask<_CMP_EQ_OQ>(b.s[0], last)) == allSixteen;
    const bool roomFor32 = i + 2 * avx2BlockSize <= end;
    // Thirty-two on two rows or one start with sixteen on two or one.
    if (twoValues && roomFor32) {
        b.s[1] = selectors16(select + avx2BlockSize);
        const int nextSameAsFirst = laneMask<_CMP_EQ_OQ>(b.s[1], first);
        b.outputs = 2 * avx2BlockSize;
        if ((sameAsFirst & nextSameAsFirst) == allSixteen) {
            b.kind = Avx2Block::oneRow;
            return b;
        }
        // The selectors of the second sixteen equal the first, which
        // names a row, or the last, whose row is checked here.
        const __m256d lastOf32 = _mm256_broadcast_sd(select + 2 * avx2BlockSize - 1);
        const unsigned firsts = unsigned(sameAsFirst) | unsigned(nextSameAsFirst) << 16;
        const unsigned lasts = unsigned(laneMask<_CMP_EQ_OQ>(b.s[0], lastOf32)) |
                               unsigned(laneMask<_CMP_EQ_OQ>(b.s[1], lastOf32)) << 16;
        if ((firsts | lasts) == 0xFFFFFFFFu && namesRow(select[2 * avx2BlockSize - 1], c.rows)) {
            b.last = lastOf32;
            // One run meeting the next: the firsts, then the lasts.
            if ((firsts & (firsts + 1)) == 0) {
                b.kind = Avx2Block::runChanges;
                b.firstCount = __builtin_popcount(firsts);
            } else {
                b.kind = Avx2Block::twoRows;
            }
            return b;
        }
    }
    b.outputs = avx2BlockSize;
    b.last = last;
    if (sameAsFirst == allSixteen) {
        b.kind = Avx2Block::oneRow;
    } else if (twoValues) {
        b.kind = Avx2Block::twoRows;
    } else if (c.rows < 2 || c.rows > 8) {
        b.kind = Avx2Block::eachRow;
    } else {
        // Two such blocks where the next sixteen name rows too: one
        // classification for both.
        b.kind = c.rows > 4 ? Avx2Block::columnAndRows : Avx2Block::bankColumn;
        if (roomFor32 && allNameRows(c, selectors16(select + avx2BlockSize)))
            b.outputs = 2 * avx2BlockSize;
    }
    return b;
}

// Runs the block the classifier found at i; false where it stops.
__attribute__((always_inline)) inline bool runAvx2Block(const Call& c, Index i,
                                                        const Avx2Classified& b)
{
    using vfir_x86_64::Avx2Block;
    const bool spans32 = b.outputs == 2 * avx2BlockSize;
    switch (b.kind) {
    case Avx2Block::stops:
        return false;
    case Avx2Block::oneRow:
        if (spans32)
            avx2Outputs<8>(c, i, OneRowTaps<avx2::Ops>{rowStart(c, c.select[i])});
        else
            avx2Outputs<4>(c, i, OneRowTaps<avx2::Ops>{rowStart(c, c.select[i])});
        return true;
    case Avx2Block::runChanges:
        avx2Split(c, i, b.s, b.last, b.firstCount);
        return true;
    case Avx2Block::twoRows:
        if (spans32)
            avx2TwoRows<8>(c, i, b.s, b.last);
        else
            avx2TwoRows<4>(c, i, b.s, b.last);
        return true;
    case Avx2Block::bankColumn:
        if (spans32)
            avx2FromColumns<8>(c, i);
        else
            avx2FromColumns<4>(c, i);
        return true;
    case Avx2Block::columnAndRows:
        avx2UpToEightRows(c, i, spans32 ? 2 : 1);
        return true;
    case Avx2Block::eachRow:
        avx2EachRow(c, i);
        return true;
    }
    return false;
}

}  // namespace

bool vfir_x86_64::avx2Body(const VfirCall& c, std::int64_t& i, std::int64_t end)
{
    while (i + avx2BlockSize <= end) {
        const Avx2Classified b = classifyAvx2Block(c, i, end);
        if (!runAvx2Block(c, i, b))
            return false;
        i += b.outputs;
    }
    return true;
}

#ifdef KERNELS_TEST_BUILD

bool vfir_x86_64::avx2LoadsBlock(const VfirCall& c, std::int64_t i)
{
    return loadsBlock(c, i);
}

vfir_x86_64::Avx2Block vfir_x86_64::avx2BlockAt(const VfirCall& c, std::int64_t i,
                                                std::int64_t end, int* outputs)
{
    const Avx2Classified b = classifyAvx2Block(c, i, end);
    *outputs = b.outputs;
    return b.kind;
}

void vfir_x86_64::avx2SelectorLanes(const double* select, std::int32_t A, std::uint64_t* named,
                                    std::int64_t* bases)
{
    const __m256d s = _mm256_loadu_pd(select);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(named),
                        _mm256_castpd_si256(avx2::namesRowLanes(s, A)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bases), avx2::rowBaseLanes(s));
}

#endif

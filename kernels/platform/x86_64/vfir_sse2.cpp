// The sse2 path of vfirAccumulate (x86-64): blocks of body outputs in
// two-lane SSE2 vectors, one output per lane, on the shared block loop
// (../../vector_blocks.hpp), walked through the outputs by vfir_blocks.hpp,
// which says what every path keeps of the plain loop's arithmetic.  SSE2
// rounds every operation of every lane to double, no instruction here
// fuses a multiply with an add, and the target's product and addToSum fix
// the order of the operands, so even a NaN result has the plain loop's
// bits.  SSE2 is part of x86-64: this code runs on every x86-64 processor.
#include <immintrin.h>

#include <cstdint>

#include "platform.hpp"
#include "sse2_ops.hpp"
#include "vector_blocks.hpp"
#include "vector_bodies.hpp"
#include "vfir_blocks.hpp"

namespace {

using namespace vfir_blocks;

// SSE2 blocks: V two-lane vectors (eight, four or two body outputs) on the
// shared block loop, each block differing only in how it reads each lane's
// tap.  The body runs in blocks of eight; what is left of it after them, in
// one block of four and one of two where they fit.
constexpr int sse2BlockSize = 8;

template <int V, class Taps>
inline void sse2Outputs(const Call& c, Index i, const Taps& taps)
{
    vectorOutputs<sse2::Ops, V>(c, i, taps);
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
    __m128d named = sse2::namesRowLanes(s.v[0], rows);
#pragma GCC unroll 4
    for (int v = 1; v < V; ++v)
        named = _mm_and_pd(named, sse2::namesRowLanes(s.v[v], rows));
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
                _mm_add_epi64(bank, _mm_slli_epi64(sse2::rowBaseLanes(s.v[v]), 3));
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
        sse2Outputs<V>(c, i, OneRowTaps<sse2::Ops>{rowStart(c, c.select[i])});
    else if (c.rows == 2)
        sse2Outputs<V>(c, i, Sse2TwoRowBankTaps<V>(c, s));
    else
        sse2Outputs<V>(c, i, Sse2EachRowTaps<V>(c, s));
    return true;
}

}  // namespace

bool vfir_x86_64::sse2Body(const VfirCall& c, std::int64_t& i, std::int64_t end)
{
    return accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<4>(call, at); },
               sse2BlockSize) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<2>(call, at); }, 4) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return sse2Block<1>(call, at); }, 2);
}

// Eight selectors to a branch, in four two-lane vectors; the last N mod 8
// one at a time, so that nothing past Select[N-1] is read.
bool vfir_x86_64::sse2SelectorsNameRows(const double* Select, std::int32_t N, std::int32_t A)
{
    Index i = 0;
    for (; i + sse2BlockSize <= N; i += sse2BlockSize)
        if (!allNameRows(A, sse2Selectors<4>(Select + i)))
            return false;
    for (; i < N; ++i)
        if (!namesRow(Select[i], A))
            return false;
    return true;
}

// The vector paths of vfirAccumulate, written once over a target's small
// set of vector operations (x86_64/sse2_ops.hpp and avx2_ops.hpp, a
// platform's vector_ops.hpp), as SIMD libraries that serve many targets
// do: a block of V vectors of body outputs, lane l of vector v holding
// output i + lanes*v + l, each sum held in its vector from Out's value to
// the store, walked through the outputs by vfir_blocks.hpp.  A block
// differs from another only in its way of picking each lane's tap, its
// "taps" object: once per tap, column(tap) reads what the block needs of
// that tap, and lane(column, v) forms vector v's taps from it in registers.
//
// A target's operations (Ops), for the block loop (vectorOutputs):
//   Vec                         the vector of doubles
//   lanes                       doubles in a Vec
//   load(p), store(p, v)        lanes doubles from or to p, any alignment
//   broadcast(p)                *p in every lane
//   product(samples, taps)      lane by lane, the sample the first operand
//   addToSum(sums, terms)       lane by lane, the running sum the first
//                               operand; neither fused with the other
// and for the shared blocks and body (vectorBody, selectorsNameRows):
//   Mask                        a lane mask, all bits set in a lane or none
//   namesRowLanes(select, A)    the lanes whose selector names a row of an
//                               A-row Bank, as kernels::namesRow decides
//   secondRowLanes(select)      the lanes whose selector is at least 2.0
//   sameLanes(a, b)             the lanes where a and b hold one value
//   bothLanes(m, n)             the lanes set in both
//   allLanes(m)                 whether every lane is set
//   firstLane(v)                v's lane 0 in every lane
//   TwoRowColumn, twoRowColumn(p), pickRow(column, m)
//                               column k of a two-row Bank (p its two
//                               contiguous doubles) as the target keeps it,
//                               and from it the first row's tap, or the
//                               second's in the lanes set in m
//   lanesAt(rows, tap)          rows[l][tap] in lane l
//   twoRowsAlwaysTaps           with two rows and at most this many taps a
//                               block on one row takes the two-row taps
//                               (where the test for one row costs about
//                               what it saves; 0: always tested)
//   rowStartsInLanes            the rows' addresses of a block that loads
//                               each lane's tap are formed in the vectors,
//                               by rowStarts(bank, select, rows) with bank
//                               the address of Bank, and not one at a time
#ifndef VECTOR_BLOCKS_HPP
#define VECTOR_BLOCKS_HPP

#include "vfir_blocks.hpp"

namespace vfir_blocks {

// One term of V vectors of sums s, the samples from x on: the product of
// each lane's sample and tap rounded, then added.
template <class Ops, int V, class Column, class Taps>
inline void addTerm(typename Ops::Vec* s, const double* x, const Column& column, const Taps& taps)
{
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        s[v] = Ops::addToSum(s[v], Ops::product(Ops::load(x + Ops::lanes * v), taps.lane(column, v)));
}

// V vectors of body outputs from i, each lane's taps from `taps`, every
// term the product rounded and then added (vfir_blocks.hpp); the loop over
// the terms unrolled four times where `unrolled` (blocks that mix loads
// and permutes gain from it, the others lose).
template <class Ops, int V, class Taps, bool unrolled = false>
inline void vectorOutputs(const Call& c, Index i, const Taps& taps)
{
    using Vec = typename Ops::Vec;
    constexpr int lanes = Ops::lanes;
    const double* const x = window(c, i);
    double* const out = c.out + i;
    Vec s[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        s[v] = Ops::load(out + lanes * v);
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    if constexpr (unrolled) {
#pragma GCC unroll 4
        for (Index m = 0; m < c.taps; ++m, tap -= stride)
            addTerm<Ops, V>(s, x + m, taps.column(tap), taps);
    } else {
        for (Index m = 0; m < c.taps; ++m, tap -= stride)
            addTerm<Ops, V>(s, x + m, taps.column(tap), taps);
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
        Ops::store(out + lanes * v, s[v]);
}

// Every lane on one row: one broadcast of the row's tap serves them all.
template <class Ops>
struct OneRowTaps {
    const double* row;
    typename Ops::Vec column(Index tap) const { return Ops::broadcast(row + tap); }
    typename Ops::Vec lane(typename Ops::Vec column, int) const { return column; }
};

// The selectors of V vectors, lanes to a vector.
template <class Ops, int V>
struct Selectors {
    typename Ops::Vec v[V];
};

template <class Ops, int V>
inline Selectors<Ops, V> selectorsAt(const double* select)
{
    Selectors<Ops, V> s;
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v)
        s.v[v] = Ops::load(select + Ops::lanes * v);
    return s;
}

// Whether every lane of every vector passes `test`, a vector's lane mask.
template <class Ops, int V, class Test>
inline bool everyLane(const Selectors<Ops, V>& s, Test test)
{
    typename Ops::Mask passed = test(s.v[0]);
#pragma GCC unroll 4
    for (int v = 1; v < V; ++v)
        passed = Ops::bothLanes(passed, test(s.v[v]));
    return Ops::allLanes(passed);
}

// All of them name a row of a Bank with `rows` rows.
template <class Ops, int V>
inline bool allNameRows(std::int32_t rows, const Selectors<Ops, V>& s)
{
    return everyLane(s, [rows](typename Ops::Vec v) { return Ops::namesRowLanes(v, rows); });
}

// All of them hold the value of the first (and so name the same row).
template <class Ops, int V>
inline bool allSame(const Selectors<Ops, V>& s)
{
    const typename Ops::Vec first = Ops::firstLane(s.v[0]);
    return everyLane(s, [first](typename Ops::Vec v) { return Ops::sameLanes(v, first); });
}

// Two rows: column k of Bank, tap k of both rows, is two contiguous
// doubles, from which each lane takes the second row's tap where its
// selector names the second row.  A selector that names a row of two lies
// in [1, 2], where select - 1.0 is exact, so its rowBase is 1 exactly
// where select >= 2.0.
template <class Ops, int V>
struct TwoRowPickTaps {
    const double* bank;
    typename Ops::Mask takesSecond[V];
    TwoRowPickTaps(const Call& c, const Selectors<Ops, V>& s) : bank(c.bank)
    {
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v)
            takesSecond[v] = Ops::secondRowLanes(s.v[v]);
    }
    typename Ops::TwoRowColumn column(Index tap) const { return Ops::twoRowColumn(bank + tap); }
    typename Ops::Vec lane(typename Ops::TwoRowColumn column, int v) const
    {
        return Ops::pickRow(column, takesSecond[v]);
    }
};

// Any rows: each lane's tap loaded from its own row.  The caller has
// checked that every selector names a row, so no selector outside [1, A]
// is ever converted.
template <class Ops, int V>
struct EachRowLoadTaps {
    const double* rows[Ops::lanes * V];
    EachRowLoadTaps(const Call& c, Index i, const Selectors<Ops, V>& s)
    {
        if constexpr (Ops::rowStartsInLanes) {
#pragma GCC unroll 4
            for (int v = 0; v < V; ++v)
                Ops::rowStarts(bankAddress(c), s.v[v], rows + Ops::lanes * v);
        } else {
            for (int l = 0; l < Ops::lanes * V; ++l)
                rows[l] = rowStart(c, c.select[i + l]);
        }
    }
    Index column(Index tap) const { return tap; }
    typename Ops::Vec lane(Index tap, int v) const
    {
        return Ops::lanesAt(rows + Ops::lanes * v, tap);
    }
};

// V vectors of body outputs from i, each block on one row reading the
// row's tap once for all lanes, with two rows each lane's tap picked from
// Bank's column, any other block loading each lane's tap; false, before
// anything is written, on a bad selector.  This and the two below are
// static, each object's own, as the blocks of one path's source were: the
// compiler then inlines them into their one caller (GCC keeps a function
// that other objects might share out of line, one call per block).
template <class Ops, int V>
static inline bool vectorBlock(const Call& c, Index i)
{
    const Selectors<Ops, V> s = selectorsAt<Ops, V>(c.select + i);
    // Checked first, so that no selector outside [1, A] is ever converted.
    if (!allNameRows(c.rows, s))
        return false;
    const bool oneRowTestPays = c.rows != 2 || c.taps > Ops::twoRowsAlwaysTaps;
    if (oneRowTestPays && allSame(s))
        vectorOutputs<Ops, V>(c, i, OneRowTaps<Ops>{rowStart(c, c.select[i])});
    else if (c.rows == 2)
        vectorOutputs<Ops, V>(c, i, TwoRowPickTaps<Ops, V>(c, s));
    else
        vectorOutputs<Ops, V>(c, i, EachRowLoadTaps<Ops, V>(c, i, s));
    return true;
}

// The body of a vector path, outputs i .. end-1, advancing i past each
// block done: blocks of four vectors, then one of two and one of one where
// they fit; false, with i at the failing block, on a bad selector.
template <class Ops>
static inline bool vectorBody(const Call& c, Index& i, Index end)
{
    constexpr int lanes = Ops::lanes;
    return accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return vectorBlock<Ops, 4>(call, at); },
               4 * lanes) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return vectorBlock<Ops, 2>(call, at); },
               2 * lanes) &&
           accumulateBlocks(
               c, i, end, [](const Call& call, Index at) { return vectorBlock<Ops, 1>(call, at); },
               lanes);
}

// vfirSelectorsNameRows four vectors of selectors to a branch; the last
// N mod 4*lanes one at a time, so that nothing past Select[N-1] is read.
template <class Ops>
static inline bool selectorsNameRows(const double* Select, std::int32_t N, std::int32_t A)
{
    constexpr int size = 4 * Ops::lanes;
    Index i = 0;
    for (; i + size <= N; i += size)
        if (!allNameRows(A, selectorsAt<Ops, 4>(Select + i)))
            return false;
    for (; i < N; ++i)
        if (!namesRow(Select[i], A))
            return false;
    return true;
}

}  // namespace vfir_blocks

#endif

// The ceilings of the vector paths' body loop (ceilings.hpp), written once
// over a target's vector operations and included, inside an unnamed
// namespace, by the object compiled for that target.  Each is the paths'
// block loop itself (vfir_blocks::addTerm, the same loads, products and
// additions in the same order on the same Signal and Bank) over whole
// blocks of the body, and nothing else: no selector is read or checked, a
// block's sums start from zero in registers instead of from Out, and each
// sum is stored once.
#ifndef CEILING_BLOCKS_HPP
#define CEILING_BLOCKS_HPP

namespace ceiling_blocks {

using namespace vfir_blocks;

// Whole blocks of V vectors of the body, each lane's tap from `taps` (the
// vector_blocks.hpp interface); the terms done.
template <class Ops, int V, class Taps>
inline Index bodyBlocks(const Call& c, const Taps& taps)
{
    using Vec = typename Ops::Vec;
    constexpr Index size = Index{Ops::lanes} * V;
    const BodyRange body = bodyRange(c.n, c.taps, c.shift);
    const Index stride = tapStride(c);
    static const double zero = 0.0;
    Index i = body.begin;
    for (; i + size <= body.end; i += size) {
        const double* const x = window(c, i);
        Vec s[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            s[v] = Ops::broadcast(&zero);
        Index tap = lastTapOffset(c);
        for (Index m = 0; m < c.taps; ++m, tap -= stride)
            addTerm<Ops, V>(s, x + m, taps.column(tap), taps);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            Ops::store(c.out + i + Ops::lanes * v, s[v]);
    }
    return (i - body.begin) * c.taps;
}

// Every lane's tap one scalar load of its own row, the rows those of the
// first body outputs' selectors, looked up once before the loop; Lanes(p)
// puts the doubles at p[0] + tap .. p[lanes-1] + tap in one vector with the
// fewest operations the target has for it.
template <class Ops, int V, class Lanes>
struct EachLaneRowTaps {
    const double* rows[Ops::lanes * V];
    explicit EachLaneRowTaps(const Call& c)
    {
        const Index first = bodyRange(c.n, c.taps, c.shift).begin;
        for (int j = 0; j < Ops::lanes * V; ++j)
            rows[j] = rowStart(c, c.select[first + j < c.n ? first + j : 0]);
    }
    Index column(Index tap) const { return tap; }
    typename Ops::Vec lane(Index tap, int v) const { return Lanes::of(rows + Ops::lanes * v, tap); }
};

// The runs' ceiling: one row for every lane, the first body output's.
template <class Ops, int V>
inline Index oneRow(const Call& c)
{
    const Index first = bodyRange(c.n, c.taps, c.shift).begin;
    return bodyBlocks<Ops, V>(c, OneRowTaps<Ops>{rowStart(c, c.select[first < c.n ? first : 0])});
}

// The random selectors' ceiling.
template <class Ops, int V, class Lanes>
inline Index eachLaneRow(const Call& c)
{
    return bodyBlocks<Ops, V>(c, EachLaneRowTaps<Ops, V, Lanes>(c));
}

}  // namespace ceiling_blocks

#endif

// The block loop of the vector paths, written once over a target's small
// set of vector operations (x86_64/sse2_ops.hpp and avx2_ops.hpp,
// aarch64/neon_ops.hpp), as SIMD libraries that serve many targets do: a
// block of V vectors of body outputs, lane l of vector v holding output
// i + lanes*v + l, each sum held in its vector from Out's value to the
// store.  A target adds only its ways of picking each lane's tap, the
// "taps" objects: once per tap, column(tap) reads what the block needs of
// that tap, and lane(column, v) forms vector v's taps from it in registers.
//
// A target's operations (Ops):
//   Vec                         the vector of doubles
//   lanes                       doubles in a Vec
//   load(p), store(p, v)        lanes doubles from or to p, any alignment
//   broadcast(p)                *p in every lane
//   product(samples, taps)      lane by lane, the sample the first operand
//   addToSum(sums, terms)       lane by lane, the running sum the first
//                               operand; neither fused with the other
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

}  // namespace vfir_blocks

#endif

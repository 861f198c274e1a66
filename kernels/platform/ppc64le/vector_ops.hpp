// The vector operations of the 64-bit little-endian POWER platform: VSX,
// two doubles to a vector (../../vector_blocks.hpp says what each does),
// lane 0 at the lower address.  Each product is its own multiply
// (xvmuldp) and each sum its own add (xvadddp): with contraction
// forbidden, as every build of these kernels forbids it
// (../portable/platform.hpp), no fused multiply-add (xvmaddadp) is formed
// from them.  The compiler's altivec.h, with a strict -std=c++17, defines no
// vector, bool or pixel macros; only the sources of the vector path
// include it.
#ifndef VECTOR_OPS_HPP
#define VECTOR_OPS_HPP

#include <altivec.h>

#include <cstdint>

namespace platform {

struct VectorOps {
    using Vec = __vector double;
    static constexpr int lanes = 2;
    static Vec load(const double* p) { return vec_xl(0, p); }
    static void store(double* p, Vec v) { vec_xst(v, 0, p); }
    static Vec broadcast(const double* p) { return vec_splats(*p); }
    static Vec product(Vec samples, Vec taps) { return vec_mul(samples, taps); }
    static Vec addToSum(Vec sums, Vec terms) { return vec_add(sums, terms); }

    using Mask = __vector __bool long long;
    static Mask namesRowLanes(Vec select, std::int32_t A)
    {
        return vec_and(vec_cmpge(select, vec_splats(1.0)),
                       vec_cmple(select, vec_splats(static_cast<double>(A))));
    }
    static Mask secondRowLanes(Vec select) { return vec_cmpge(select, vec_splats(2.0)); }
    static Mask sameLanes(Vec a, Vec b) { return vec_cmpeq(a, b); }
    static Mask bothLanes(Mask m, Mask n) { return vec_and(m, n); }
    static bool allLanes(Mask m) { return (vec_extract(m, 0) & vec_extract(m, 1)) == ~0ull; }
    static Vec firstLane(Vec v) { return vec_splat(v, 0); }

    // Two rows: both rows' taps, each in both lanes, and a bit select.
    struct TwoRowColumn {
        Vec first, second;
    };
    static TwoRowColumn twoRowColumn(const double* p)
    {
        const Vec both = vec_xl(0, p);
        return {vec_splat(both, 0), vec_splat(both, 1)};
    }
    static Vec pickRow(TwoRowColumn column, Mask m) { return vec_sel(column.first, column.second, m); }

    static Vec lanesAt(const double* const* rows, std::int64_t tap)
    {
        return vec_insert(rows[1][tap], vec_splats(rows[0][tap]), 1);
    }

    static constexpr std::int32_t twoRowsAlwaysTaps = 0;
    static constexpr bool rowStartsInLanes = false;
};

}  // namespace platform

#endif

// The vector operations of the ARM64 platform: NEON, two doubles to a
// vector (../../vector_blocks.hpp says what each does).  Each product is
// its own multiply (vmulq_f64) and each sum its own add (vaddq_f64): with
// contraction forbidden, as every build of these kernels forbids it
// (../portable/platform.hpp), no fused multiply-add (fmla) is formed from
// them, and the contraction check and an inspection of the built code hold
// every build to that.
#ifndef VECTOR_OPS_HPP
#define VECTOR_OPS_HPP

#include <arm_neon.h>

#include <cstdint>

namespace platform {

struct VectorOps {
    using Vec = float64x2_t;
    static constexpr int lanes = 2;
    static Vec load(const double* p) { return vld1q_f64(p); }
    static void store(double* p, Vec v) { vst1q_f64(p, v); }
    static Vec broadcast(const double* p) { return vld1q_dup_f64(p); }
    static Vec product(Vec samples, Vec taps) { return vmulq_f64(samples, taps); }
    static Vec addToSum(Vec sums, Vec terms) { return vaddq_f64(sums, terms); }

    using Mask = uint64x2_t;
    static Mask namesRowLanes(Vec select, std::int32_t A)
    {
        return vandq_u64(vcgeq_f64(select, vdupq_n_f64(1.0)),
                         vcleq_f64(select, vdupq_n_f64(static_cast<double>(A))));
    }
    static Mask secondRowLanes(Vec select) { return vcgeq_f64(select, vdupq_n_f64(2.0)); }
    static Mask sameLanes(Vec a, Vec b) { return vceqq_f64(a, b); }
    static Mask bothLanes(Mask m, Mask n) { return vandq_u64(m, n); }
    static bool allLanes(Mask m)
    {
        return (vgetq_lane_u64(m, 0) & vgetq_lane_u64(m, 1)) == ~std::uint64_t{0};
    }
    static Vec firstLane(Vec v) { return vdupq_laneq_f64(v, 0); }

    // Two rows: both rows' taps, each in both lanes, and a bit select.
    struct TwoRowColumn {
        Vec first, second;
    };
    static TwoRowColumn twoRowColumn(const double* p)
    {
        const Vec both = vld1q_f64(p);
        return {vdupq_laneq_f64(both, 0), vdupq_laneq_f64(both, 1)};
    }
    static Vec pickRow(TwoRowColumn column, Mask m) { return vbslq_f64(m, column.second, column.first); }

    static Vec lanesAt(const double* const* rows, std::int64_t tap)
    {
        return vld1q_lane_f64(rows[1] + tap, vld1q_dup_f64(rows[0] + tap), 1);
    }

    static constexpr std::int32_t twoRowsAlwaysTaps = 0;
    static constexpr bool rowStartsInLanes = false;
};

}  // namespace platform

#endif

// The vector operations of the NEON target (../../vector_blocks.hpp says
// what each does).  Each product is its own multiply (vmulq_f64) and each
// sum its own add (vaddq_f64): with contraction forbidden, as every build
// of these kernels forbids it (../portable/platform.hpp), no fused
// multiply-add (fmla) is formed from them, and the contraction check and
// an inspection of the built code hold every build to that.
#ifndef NEON_OPS_HPP
#define NEON_OPS_HPP

#include <arm_neon.h>

#include <cstdint>

namespace neon {

struct Ops {
    using Vec = float64x2_t;
    static constexpr int lanes = 2;
    static Vec load(const double* p) { return vld1q_f64(p); }
    static void store(double* p, Vec v) { vst1q_f64(p, v); }
    static Vec broadcast(const double* p) { return vld1q_dup_f64(p); }
    static Vec product(Vec samples, Vec taps) { return vmulq_f64(samples, taps); }
    static Vec addToSum(Vec sums, Vec terms) { return vaddq_f64(sums, terms); }
};

// Lanes whose selector names a row of an A-row Bank, as kernels::namesRow
// decides: 1 <= select <= A, so NaN names none.  All bits set in such a lane.
inline uint64x2_t namesRowLanes(float64x2_t select, std::int32_t A)
{
    return vandq_u64(vcgeq_f64(select, vdupq_n_f64(1.0)),
                     vcleq_f64(select, vdupq_n_f64(static_cast<double>(A))));
}

// Whether every lane of a mask is set.
inline bool allLanes(uint64x2_t mask)
{
    return (vgetq_lane_u64(mask, 0) & vgetq_lane_u64(mask, 1)) == ~std::uint64_t{0};
}

}  // namespace neon

#endif

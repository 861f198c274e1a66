// The scalar and SSE2 ceilings (ceilings.hpp), compiled as the registers
// and sse2 paths' objects are.
#include <immintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "ceilings.hpp"

namespace {

#include "sse2_ops.hpp"
#include "vector_blocks.hpp"
#include "ceiling_blocks.hpp"

// One double as a vector of one lane, for the scalar paths' ceilings: the
// products and sums are the plain C++ ones, which the build keeps
// uncontracted.
struct ScalarOps {
    using Vec = double;
    static constexpr int lanes = 1;
    static Vec load(const double* p) { return *p; }
    static void store(double* p, Vec v) { *p = v; }
    static Vec broadcast(const double* p) { return *p; }
    static Vec product(Vec samples, Vec taps) { return samples * taps; }
    static Vec addToSum(Vec sums, Vec terms) { return sums + terms; }
};

struct ScalarLanes {
    static double of(const double* const* rows, vfir_blocks::Index tap) { return rows[0][tap]; }
};

// Two rows' taps in two lanes: a scalar load and a load into the high lane.
struct Sse2Lanes {
    static __m128d of(const double* const* rows, vfir_blocks::Index tap)
    {
        return _mm_loadh_pd(_mm_load_sd(rows[0] + tap), rows[1] + tap);
    }
};

}  // namespace

std::int64_t ceilings::sse2Ceiling(Shape shape, const VfirCall& c)
{
    using namespace ceiling_blocks;
    switch (shape) {
    case Shape::scalarOneRow:
        return oneRow<ScalarOps, 4>(c);
    case Shape::scalarEachRow:
        return eachLaneRow<ScalarOps, 4, ScalarLanes>(c);
    case Shape::sse2OneRow:
        return oneRow<sse2::Ops, 4>(c);
    case Shape::sse2EachRow:
        return eachLaneRow<sse2::Ops, 4, Sse2Lanes>(c);
    default:
        return 0;
    }
}

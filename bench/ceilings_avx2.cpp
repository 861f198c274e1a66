// The AVX2 ceilings (ceilings.hpp), compiled with the avx2 path's own
// option (-mavx2) and, like vfir_avx2.cpp, with every kernel header inside
// an unnamed namespace, so that no inline function compiled here for AVX2
// serves a caller elsewhere.
#include <immintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "ceilings.hpp"

namespace {

#include "avx2_ops.hpp"
#include "vector_blocks.hpp"
#include "ceiling_blocks.hpp"

// Four rows' taps in four lanes as the avx2 path's each-row blocks build
// them: two scalar loads, two loads into the high halves, one insert
// (measured faster here than four broadcasts merged by blends).
struct Avx2Lanes {
    static __m256d of(const double* const* rows, vfir_blocks::Index tap)
    {
        const __m128d low = _mm_loadh_pd(_mm_load_sd(rows[0] + tap), rows[1] + tap);
        const __m128d high = _mm_loadh_pd(_mm_load_sd(rows[2] + tap), rows[3] + tap);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
    }
};

}  // namespace

std::int64_t ceilings::avx2Ceiling(Shape shape, const VfirCall& c)
{
    using namespace ceiling_blocks;
    switch (shape) {
    case Shape::avx2OneRow:
        return oneRow<avx2::Ops, 8>(c);
    case Shape::avx2EachRow8:
        return eachLaneRow<avx2::Ops, 2, Avx2Lanes>(c);
    case Shape::avx2EachRow16:
        return eachLaneRow<avx2::Ops, 4, Avx2Lanes>(c);
    default:
        return 0;
    }
}

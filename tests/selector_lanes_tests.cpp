// The x86-64 platform's two- and four-lane forms of the selector rules,
// which the SSE2 and AVX2 blocks use, against the scalar rules they stand
// for.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "platform.hpp"
#include "random_doubles.hpp"
#include "sse2_ops.hpp"
#include "vector_bodies.hpp"
#include "vfir.hpp"
#include "vfir_paths.hpp"

namespace {

using kernel_test::AwkwardSelectors;
using kernel_test::awkwardSelectors;

// One lane's results against the scalar rules: the mask all ones or all
// zeros as namesRow decides, and for a selector that names a row, its base.
void expectLaneFollowsScalarRules(std::int32_t rows, double select, std::uint64_t named,
                                  std::int64_t base)
{
    SCOPED_TRACE("A=" + std::to_string(rows) + " select=" + std::to_string(select));
    EXPECT_EQ(named != 0, kernels::namesRow(select, rows));
    EXPECT_TRUE(named == 0 || named == ~std::uint64_t{0});
    if (kernels::namesRow(select, rows))
        EXPECT_EQ(base, platform::rowBase(select));
}

const std::int32_t heights[] = {1, 2, 3, 4, 8, 64, 1 << 30};

// The four-lane selector rules of the AVX2 blocks, as the AVX2 source
// compiles them.
void expectFourLanesFollowScalarRules(std::int32_t rows)
{
    const AwkwardSelectors s = awkwardSelectors(rows);
    for (std::size_t k = 0; k + 4 <= std::size(s.values); k += 4) {
        std::uint64_t named[4];
        std::int64_t bases[4];
        vfir_x86_64::avx2SelectorLanes(s.values + k, rows, named, bases);
        for (int l = 0; l < 4; ++l)
            expectLaneFollowsScalarRules(rows, s.values[k + l], named[l], bases[l]);
    }
}

// The two-lane selector rules of the SSE2 blocks.
void expectTwoLanesFollowScalarRules(std::int32_t rows)
{
    const AwkwardSelectors s = awkwardSelectors(rows);
    for (std::size_t k = 0; k + 2 <= std::size(s.values); k += 2) {
        const __m128d select = _mm_loadu_pd(s.values + k);
        std::uint64_t named[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(named),
                         _mm_castpd_si128(sse2::namesRowLanes(select, rows)));
        std::int64_t bases[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bases), sse2::rowBaseLanes(select));
        for (int l = 0; l < 2; ++l)
            expectLaneFollowsScalarRules(rows, s.values[k + l], named[l], bases[l]);
    }
}

TEST(SelectorLanes, FourLanesFollowTheScalarRules)
{
    if (!vfirPathRuns(VfirPath::avx2))
        GTEST_SKIP() << "this processor or its OS lacks AVX2";
    for (std::int32_t rows : heights)
        expectFourLanesFollowScalarRules(rows);
}

// The kernels' own cpuid and xgetbv check, as the table asks it, against
// the compiler's run-time library, which the tests may use and the plug-ins
// may not.
TEST(VfirPathRuns, Avx2AgreesWithCompilerRuntime)
{
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    EXPECT_TRUE(vfirPathRuns(VfirPath::sse2));
    EXPECT_EQ(vfirPathRuns(VfirPath::avx2), avx2);
    EXPECT_EQ(vfirPathRuns(VfirPath::avx2Loads), avx2);
}

TEST(SelectorLanes, TwoLanesFollowTheScalarRules)
{
    for (std::int32_t rows : heights)
        expectTwoLanesFollowScalarRules(rows);
}

}  // namespace

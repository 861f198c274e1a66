// The x86-64 platform's four-lane forms of the selector rules, which the
// AVX2 blocks use, against the scalar rules they stand for.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "platform.hpp"
#include "vfir.hpp"
#include "vfir_paths.hpp"

namespace {

// The four-lane selector rules of the AVX2 blocks against the scalar ones,
// on the values where they could part: the ends of the range, the doubles
// just inside and outside them, fractions, NaN and the infinities.
__attribute__((target("avx2"))) void expectLanesFollowScalarRules(std::int32_t rows)
{
    const double a = rows;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {1.0, a, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0),
                             std::nextafter(a, 0.0), std::nextafter(a, a + 1), 0.0, -0.0,
                             a + 0.5, 1.5, nan, -nan, inf, -inf, -1.0, 1e300};
    for (std::size_t k = 0; k + 4 <= std::size(values); k += 4) {
        const __m256d select = _mm256_loadu_pd(values + k);
        std::uint64_t named[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(named),
                            _mm256_castpd_si256(platform::namesRowLanes(select, rows)));
        std::int64_t bases[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bases), platform::rowBaseLanes(select));
        for (int l = 0; l < 4; ++l) {
            const double v = values[k + l];
            SCOPED_TRACE("A=" + std::to_string(rows) + " select=" + std::to_string(v));
            EXPECT_EQ(named[l] != 0, kernels::namesRow(v, rows));
            EXPECT_TRUE(named[l] == 0 || named[l] == ~std::uint64_t{0});
            if (kernels::namesRow(v, rows))
                EXPECT_EQ(bases[l], platform::rowBase(v));
        }
    }
}

TEST(SelectorLanes, FollowTheScalarRules)
{
    if (!vfirPathRuns(VfirPath::avx2))
        GTEST_SKIP() << "this processor or its OS lacks AVX2";
    for (std::int32_t rows : {1, 2, 3, 4, 8, 64, 1 << 30})
        expectLanesFollowScalarRules(rows);
}

}  // namespace

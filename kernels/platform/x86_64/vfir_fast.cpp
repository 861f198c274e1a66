// The vector paths of vfirAccumulate (x86-64): blocks of outputs in SSE2
// and AVX2 lanes, one output per lane, walked through the outputs by
// vfir_blocks.hpp, which says what every path keeps of the plain loop's
// arithmetic.  SSE2 and AVX2 round every operation of every lane to double,
// and no instruction here fuses a multiply with an add; the platform's
// product and addToSum fix the order of the operands, so even a NaN result
// has the plain loop's bits.
#include <immintrin.h>

#include "cpu_features.hpp"
#include "platform.hpp"
#include "vfir_blocks.hpp"
#include "vfir_paths.hpp"

namespace {

using namespace vfir_blocks;

// Eight body outputs in four two-lane SSE2 vectors, lane l of vector v
// holding output i + 2v + l.
constexpr int sse2BlockSize = 8;

// All eight selectors hold the same value (and so name the same row).
bool sse2SameSelector(const double* select)
{
    const __m128d first = _mm_set1_pd(select[0]);
    const __m128d same = _mm_and_pd(
        _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(select), first),
                   _mm_cmpeq_pd(_mm_loadu_pd(select + 2), first)),
        _mm_and_pd(_mm_cmpeq_pd(_mm_loadu_pd(select + 4), first),
                   _mm_cmpeq_pd(_mm_loadu_pd(select + 6), first)));
    return _mm_movemask_pd(same) == 0x3;
}

bool sse2Block(const Call& c, Index i)
{
    const double* const x = window(c, i);
    double* const out = c.out + i;
    __m128d s0 = _mm_loadu_pd(out), s1 = _mm_loadu_pd(out + 2);
    __m128d s2 = _mm_loadu_pd(out + 4), s3 = _mm_loadu_pd(out + 6);
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    if (sse2SameSelector(c.select + i) && namesRow(c.select[i], c.rows)) {
        const double* const row = rowStart(c, c.select[i]);
        for (Index m = 0; m < c.taps; ++m, tap -= stride) {
            const __m128d b = _mm_set1_pd(row[tap]);
            s0 = addToSum(s0, product(_mm_loadu_pd(x + m), b));
            s1 = addToSum(s1, product(_mm_loadu_pd(x + m + 2), b));
            s2 = addToSum(s2, product(_mm_loadu_pd(x + m + 4), b));
            s3 = addToSum(s3, product(_mm_loadu_pd(x + m + 6), b));
        }
    } else {
        const double* r[sse2BlockSize];
        if (!rowStarts(c, i, sse2BlockSize, r))
            return false;
        for (Index m = 0; m < c.taps; ++m, tap -= stride) {
            const __m128d b0 = _mm_loadh_pd(_mm_load_sd(r[0] + tap), r[1] + tap);
            const __m128d b1 = _mm_loadh_pd(_mm_load_sd(r[2] + tap), r[3] + tap);
            const __m128d b2 = _mm_loadh_pd(_mm_load_sd(r[4] + tap), r[5] + tap);
            const __m128d b3 = _mm_loadh_pd(_mm_load_sd(r[6] + tap), r[7] + tap);
            s0 = addToSum(s0, product(_mm_loadu_pd(x + m), b0));
            s1 = addToSum(s1, product(_mm_loadu_pd(x + m + 2), b1));
            s2 = addToSum(s2, product(_mm_loadu_pd(x + m + 4), b2));
            s3 = addToSum(s3, product(_mm_loadu_pd(x + m + 6), b3));
        }
    }
    _mm_storeu_pd(out, s0);
    _mm_storeu_pd(out + 2, s1);
    _mm_storeu_pd(out + 4, s2);
    _mm_storeu_pd(out + 6, s3);
    return true;
}

// Sixteen body outputs in four four-lane AVX2 vectors, lane l of vector v
// holding output i + 4v + l.
constexpr int avx2BlockSize = 16;

// All sixteen selectors hold the same value (and so name the same row).
__attribute__((target("avx2"))) bool avx2SameSelector(const double* select)
{
    const __m256d first = _mm256_broadcast_sd(select);
    const __m256d same = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(_mm256_loadu_pd(select), first, _CMP_EQ_OQ),
                      _mm256_cmp_pd(_mm256_loadu_pd(select + 4), first, _CMP_EQ_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(_mm256_loadu_pd(select + 8), first, _CMP_EQ_OQ),
                      _mm256_cmp_pd(_mm256_loadu_pd(select + 12), first, _CMP_EQ_OQ)));
    return _mm256_movemask_pd(same) == 0xF;
}

// *p0 .. *p3 in lanes 0 .. 3.
__attribute__((target("avx2"), always_inline)) inline __m256d lanesOf(const double* p0,
                                                                     const double* p1,
                                                                     const double* p2,
                                                                     const double* p3)
{
    const __m128d low = _mm_loadh_pd(_mm_load_sd(p0), p1);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(p2), p3);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

__attribute__((target("avx2"))) bool avx2Block(const Call& c, Index i)
{
    const double* const x = window(c, i);
    double* const out = c.out + i;
    __m256d s0 = _mm256_loadu_pd(out), s1 = _mm256_loadu_pd(out + 4);
    __m256d s2 = _mm256_loadu_pd(out + 8), s3 = _mm256_loadu_pd(out + 12);
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    if (avx2SameSelector(c.select + i) && namesRow(c.select[i], c.rows)) {
        const double* const row = rowStart(c, c.select[i]);
        for (Index m = 0; m < c.taps; ++m, tap -= stride) {
            const __m256d b = _mm256_broadcast_sd(row + tap);
            s0 = addToSum(s0, product(_mm256_loadu_pd(x + m), b));
            s1 = addToSum(s1, product(_mm256_loadu_pd(x + m + 4), b));
            s2 = addToSum(s2, product(_mm256_loadu_pd(x + m + 8), b));
            s3 = addToSum(s3, product(_mm256_loadu_pd(x + m + 12), b));
        }
    } else {
        // Gathering each lane's tap costs more than building the vector
        // from two-lane halves.
        const double* r[avx2BlockSize];
        if (!rowStarts(c, i, avx2BlockSize, r))
            return false;
        for (Index m = 0; m < c.taps; ++m, tap -= stride) {
            const __m256d b0 = lanesOf(r[0] + tap, r[1] + tap, r[2] + tap, r[3] + tap);
            const __m256d b1 = lanesOf(r[4] + tap, r[5] + tap, r[6] + tap, r[7] + tap);
            const __m256d b2 = lanesOf(r[8] + tap, r[9] + tap, r[10] + tap, r[11] + tap);
            const __m256d b3 = lanesOf(r[12] + tap, r[13] + tap, r[14] + tap, r[15] + tap);
            s0 = addToSum(s0, product(_mm256_loadu_pd(x + m), b0));
            s1 = addToSum(s1, product(_mm256_loadu_pd(x + m + 4), b1));
            s2 = addToSum(s2, product(_mm256_loadu_pd(x + m + 8), b2));
            s3 = addToSum(s3, product(_mm256_loadu_pd(x + m + 12), b3));
        }
    }
    _mm256_storeu_pd(out, s0);
    _mm256_storeu_pd(out + 4, s1);
    _mm256_storeu_pd(out + 8, s2);
    _mm256_storeu_pd(out + 12, s3);
    return true;
}

VfirPath widestVectorPath()
{
    return platform::cpuHasAvx2() ? VfirPath::avx2 : VfirPath::sse2;
}

}  // namespace

bool vfirPathRuns(VfirPath path)
{
    return path != VfirPath::avx2 || platform::cpuHasAvx2();
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    return sharesStorage(Out, N, Signal, Bank, A, K, Select, Shift) ? VfirPath::plain
                                                                    : widestVectorPath();
}

VfirStatus vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N, const double* Signal,
                                const double* Bank, std::int32_t A, std::int32_t K,
                                const double* Select, std::int32_t Shift)
{
    const Call c{Out, N, Signal, Bank, A, K, Select, Shift};
    switch (path) {
    case VfirPath::registers:
        return accumulate(c, registersBlock, registersBlockSize);
    case VfirPath::sse2:
        return accumulate(c, sse2Block, sse2BlockSize);
    case VfirPath::avx2:
        return accumulate(c, avx2Block, avx2BlockSize);
    case VfirPath::plain:
        break;
    }
    return vfirAccumulatePlain(Out, N, Signal, Bank, A, K, Select, Shift);
}

VfirStatus vfirAccumulateFast(double* Out, std::int32_t N, const double* Signal,
                              const double* Bank, std::int32_t A, std::int32_t K,
                              const double* Select, std::int32_t Shift)
{
    const VfirPath path = vfirPathFor(Out, N, Signal, Bank, A, K, Select, Shift);
    return vfirAccumulateOnPath(path, Out, N, Signal, Bank, A, K, Select, Shift);
}

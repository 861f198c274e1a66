// The register and vector paths of vfirAccumulate (x86-64).
//
// Each output's arithmetic is that of the plain loop: its sum starts from
// Out[i], and its terms follow in ascending signal index, each one the
// product Signal[j] * Bank(r, tap) rounded to double and then added to the
// sum, rounded to double.  SSE2 and AVX2 round every operation of every lane
// to double, so keeping the sum in a register instead of storing it after
// each term changes no bit, and neither does running independent outputs in
// separate registers or separate vector lanes.  No instruction here fuses a
// multiply with an add, and every product and addition goes through the
// platform's product and addToSum, which fix the order of the operands, so
// even a NaN result has the plain loop's bits.
//
// What the plain loop does and these paths skip is re-reading Select[i],
// Signal and Bank after each store into Out[i]; that is only safe when Out
// shares storage with none of them, which vfirPathFor checks.
//
// Outputs split into three stretches, in ascending order:
//
//   cut at the start   fewer than K terms, the first at Signal[0]
//   body               all K terms, Signal[i+S-K+1] .. Signal[i+S]
//   cut at the end     fewer than K terms, the last at Signal[N-1]
//
// With N < K-1, or a shift outside 0 .. K-1, either cut stretch may take
// every output, and an output may have no term at all.  The body runs in
// blocks of outputs side by side; both cut stretches, and what is left of
// the body after its last whole block, run one output at a time with the
// plain loop's term ranges.
//
// A selector that names no row stops the call before the output it belongs
// to, exactly where the plain loop stops: every block checks all of its
// selectors before it writes, and a block that finds a bad one is redone one
// output at a time up to it.
#include <immintrin.h>

#include "cpu_features.hpp"
#include "index_range.hpp"
#include "platform.hpp"
#include "storage_overlap.hpp"
#include "vfir_paths.hpp"

namespace {

// 64 bits, so that i + Shift and the stretch bounds cannot overflow.
using kernels::Index;
using kernels::clampToRange;
using kernels::namesRow;
using platform::addToSum;
using platform::product;

struct Call {
    double* out;
    Index n;
    const double* signal;
    const double* bank;
    std::int32_t rows;  // A
    std::int32_t taps;  // K
    const double* select;
    Index shift;
};

// Tap 0 of the row that `select` names; tap k of the row lies k times the
// platform's tap stride further on.
const double* rowStart(const Call& c, double select)
{
    return c.bank + platform::rowBase(select);
}

Index tapStride(const Call& c)
{
    return platform::tapStride(c.rows);
}

// Outputs begin .. end-1, one at a time, over the plain loop's term range of
// each.  False at the first output with a term whose selector names no row,
// before that output is touched.
bool accumulateEach(const Call& c, Index begin, Index end)
{
    for (Index i = begin; i < end; ++i) {
        const Index sample = i + c.shift;
        const kernels::TermRange terms = kernels::termRange(i, c.shift, c.taps, c.n);
        if (terms.empty())
            continue;
        const double select = c.select[i];
        if (!namesRow(select, c.rows))
            return false;
        const double* const row = rowStart(c, select);
        double sum = c.out[i];
        for (Index j = terms.first; j <= terms.last; ++j)
            sum = addToSum(sum, product(c.signal[j], row[(sample - j) * tapStride(c)]));
        c.out[i] = sum;
    }
    return true;
}

// Where tap 0 of the rows of outputs i .. i+count-1 lies; false if a
// selector names no row.  All are checked before the block writes anything.
bool rowStarts(const Call& c, Index i, int count, const double** starts)
{
    for (int l = 0; l < count; ++l) {
        const double select = c.select[i + l];
        if (!namesRow(select, c.rows))
            return false;
        starts[l] = rowStart(c, select);
    }
    return true;
}

// In the body, term m (0 .. K-1) of output i + l reads Signal[i+l+S-K+1+m],
// that is window(c, i)[l + m], with tap K-1-m: the block's tap loop walks
// the window forward and the taps backward, as the plain loop does.
const double* window(const Call& c, Index i)
{
    return c.signal + (i + c.shift - (c.taps - 1));
}

Index lastTapOffset(const Call& c)
{
    return (Index{c.taps} - 1) * tapStride(c);
}

// Four body outputs, each sum in its own register.
constexpr int registersBlockSize = 4;

bool registersBlock(const Call& c, Index i)
{
    const double* r[registersBlockSize];
    if (!rowStarts(c, i, registersBlockSize, r))
        return false;
    const double* const x = window(c, i);
    double s0 = c.out[i], s1 = c.out[i + 1], s2 = c.out[i + 2], s3 = c.out[i + 3];
    const Index stride = tapStride(c);
    Index tap = lastTapOffset(c);
    for (Index m = 0; m < c.taps; ++m, tap -= stride) {
        s0 = addToSum(s0, product(x[m], r[0][tap]));
        s1 = addToSum(s1, product(x[m + 1], r[1][tap]));
        s2 = addToSum(s2, product(x[m + 2], r[2][tap]));
        s3 = addToSum(s3, product(x[m + 3], r[3][tap]));
    }
    c.out[i] = s0;
    c.out[i + 1] = s1;
    c.out[i + 2] = s2;
    c.out[i + 3] = s3;
    return true;
}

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

using Block = bool (*)(const Call&, Index);

// Body outputs i .. end-1 in whole blocks of `size`, advancing i past each
// block done.  False, with i at the failing block, on a bad selector.
bool accumulateBlocks(const Call& c, Index& i, Index end, Block block, Index size)
{
    for (; i + size <= end; i += size)
        if (!block(c, i))
            return false;
    return true;
}

// The three stretches in order, the body in blocks of the given kind and
// then of four, the rest one output at a time.
VfirStatus accumulate(const Call& c, Block block, Index size)
{
    if (c.n <= 0 || c.taps <= 0)
        return VfirStatus::complete;
    const Index bodyBegin = clampToRange(Index{c.taps} - 1 - c.shift, 0, c.n);
    const Index bodyEnd = clampToRange(c.n - c.shift, bodyBegin, c.n);

    if (!accumulateEach(c, 0, bodyBegin))
        return VfirStatus::selectorOutOfRange;
    Index i = bodyBegin;
    const bool blocksDone = accumulateBlocks(c, i, bodyEnd, block, size) &&
                            accumulateBlocks(c, i, bodyEnd, registersBlock, registersBlockSize);
    // After a bad selector i is the start of the block that found it, and
    // one output at a time from there stops right before that selector.
    const bool restDone = accumulateEach(c, i, c.n);
    return blocksDone && restDone ? VfirStatus::complete : VfirStatus::selectorOutOfRange;
}

VfirPath widestVectorPath()
{
    return platform::cpuHasAvx2() ? VfirPath::avx2 : VfirPath::sse2;
}

}  // namespace

bool vfirHasAvx2()
{
    return platform::cpuHasAvx2();
}

VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift)
{
    if (N <= 0 || K <= 0)
        return widestVectorPath();  // nothing is read or written
    // Output i has terms when 0 <= i+S and i+S-K+1 <= N-1; those outputs are
    // the part of Out and Select the call touches, and their terms read
    // Signal from the first term of output 0 to the last of output N-1.
    using kernels::elements;
    using kernels::overlap;
    const Index s = Shift;
    const Index firstOut = clampToRange(-s, 0, N);
    const Index lastOut = clampToRange(Index{N} + K - 2 - s, -1, Index{N} - 1);
    if (firstOut > lastOut)
        return widestVectorPath();  // no output has a term
    const Index firstIn = kernels::termRange(0, s, K, N).first;
    const Index lastIn = kernels::termRange(Index{N} - 1, s, K, N).last;
    const kernels::ByteRange out = elements(Out, firstOut, lastOut);
    const bool shared = overlap(out, elements(Signal, firstIn, lastIn)) ||
                        overlap(out, elements(Bank, 0, Index{A} * K - 1)) ||
                        overlap(out, elements(Select, firstOut, lastOut));
    return shared ? VfirPath::plain : widestVectorPath();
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

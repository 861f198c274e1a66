// The layer's running sum (runsum_layer.hpp): one call of k__rsum's kernel
// per restart block, and the stream's continuation of the same recursion.
#include "runsum_layer.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "index_range.hpp"
#include "platform.hpp"
#include "rsum.hpp"

namespace layer {

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

Index minIndex(Index a, Index b) { return a < b ? a : b; }
Index maxIndex(Index a, Index b) { return a > b ? a : b; }

// Output i's window, cut to the signal (kernels::termRange: first in
// 0 .. n, last in -1 .. n-1, empty when first > last).
kernels::TermRange window(Index i, std::int32_t width, std::int32_t ahead, Index n)
{
    return kernels::termRange(i, ahead, width, n);
}

// The samples of one kind in a window: NaN, +Inf, -Inf.
struct Counts {
    Index nans = 0, positive = 0, negative = 0;
    void add(double x, Index by)
    {
        if (std::isnan(x))
            nans += by;
        else if (x == inf)
            positive += by;
        else if (x == -inf)
            negative += by;
    }
};

// An output from its sum on z and its window's non-finite samples.
double combine(double sum, const Counts& counts)
{
    if (counts.nans > 0 || (counts.positive > 0 && counts.negative > 0))
        return nan;
    if (counts.positive > 0)
        return inf;
    if (counts.negative > 0)
        return -inf;
    return sum;
}

double finiteOrZero(double x) { return std::isfinite(x) ? x : +0.0; }

// w = 1: each output is its one sample, bits and all.
void copyShifted(double* y, const double* samples, Index first, Index n, std::int32_t ahead,
                 Index begin, Index end)
{
    for (Index i = begin; i < end; ++i) {
        const Index j = i + ahead;
        if (j >= 0 && j < n)
            std::memcpy(&y[i - begin], &samples[j - first], sizeof(double));
        else
            y[i - begin] = +0.0;
    }
}

}  // namespace

Index restartBlock(std::int32_t width)
{
    return maxIndex(Index{1} << 16, 4 * Index{width});
}

Index runsumScratch(Index n, std::int32_t width)
{
    return 2 * minIndex(n, restartBlock(width) + width - 1);
}

void runsum(double* y, const double* x, Index n, std::int32_t width, std::int32_t ahead,
            double* scratch)
{
    if (width == 1) {
        copyShifted(y, x, 0, n, ahead, 0, n);
        return;
    }
    const Index blockLength = restartBlock(width);
    const Index scratchHalf = runsumScratch(n, width) / 2;
    double* const signalScratch = scratch;
    double* const outScratch = scratch + scratchHalf;
    for (Index p = 0; p < n; p += blockLength) {
        const Index q = minIndex(n, p + blockLength) - 1;  // the block's last output
        const Index outputs = q - p + 1;
        // The samples the block's windows hold: from the first output's
        // window start to the last one's end.
        const Index s = window(p, width, ahead, n).first;
        const Index e = window(q, width, ahead, n).last;
        if (s > e) {
            for (Index i = p; i <= q; ++i)
                y[i] = +0.0;
            continue;
        }
        // One call of length L on samples s .. s+L-1, output j being output
        // p+j: Ahead becomes p-s+ahead (between p-q and width-1, so within
        // the 32-bit range), and the call's cuts at its ends fall where the
        // signal's do or where no output of the block reads.  Samples past e
        // (in the signal or not) are read as +0, which changes no sum: a sum
        // started from +0 is never -0, so s + 0 = s - 0 = s.  Outputs past
        // the block are formed and dropped (at most width-1 of them).
        const Index held = e - s + 1;
        const Index length = maxIndex(outputs, held);
        const auto callAhead = static_cast<std::int32_t>(p - s + ahead);
        const double* signal = x + s;
        if (s + length > n || held < length) {
            std::memcpy(signalScratch, x + s, static_cast<std::size_t>(held) * sizeof(double));
            for (Index j = held; j < length; ++j)
                signalScratch[j] = +0.0;
            signal = signalScratch;
        }
        // Straight into y where the call's outputs fit; those past the
        // block are overwritten by the next one.
        double* const out = p + length <= n ? y + p : outScratch;
        rsumWindowSums(out, static_cast<std::int32_t>(length), signal, width, callAhead);
        if (out != y + p)
            std::memcpy(y + p, out, static_cast<std::size_t>(outputs) * sizeof(double));

        // Every sample s .. e enters the chain of sums before output q, and
        // a NaN or an infinity keeps every later sum non-finite: a finite
        // last output means every sample was finite (z = x), so the block is
        // done.  A non-finite one may also be an overflow of finite samples,
        // which is the sum the definition asks for.
        if (!std::isfinite(y[q])) {
            bool anyNonFinite = false;
            for (Index j = s; j <= e; ++j)
                anyNonFinite = anyNonFinite || !std::isfinite(x[j]);
            if (anyNonFinite) {
                for (Index j = 0; j < held; ++j)
                    signalScratch[j] = finiteOrZero(x[s + j]);
                for (Index j = held; j < length; ++j)
                    signalScratch[j] = +0.0;
                rsumWindowSums(outScratch, static_cast<std::int32_t>(length), signalScratch,
                               width, callAhead);
                Counts counts;
                kernels::TermRange previous = window(p, width, ahead, n);
                for (Index j = previous.first; j <= previous.last; ++j)
                    counts.add(x[j], 1);
                for (Index i = p; i <= q; ++i) {
                    const kernels::TermRange now = window(i, width, ahead, n);
                    if (i > p) {
                        if (now.last > previous.last)
                            counts.add(x[now.last], 1);
                        if (now.first > previous.first && !previous.empty())
                            counts.add(x[previous.first], -1);
                    }
                    y[i] = combine(outScratch[i - p], counts);
                    previous = now;
                }
            }
        }
        // The kernel carries what is left once every sample has left the
        // window; the layer's empty window is +0.
        for (Index i = q; i >= p && window(i, width, ahead, n).empty(); --i)
            y[i] = +0.0;
    }
}

void runsumContinue(double* y, const double* samples, Index first, Index held, Index n,
                    std::int32_t width, std::int32_t ahead, Index begin, Index end,
                    RunsumCarry& carry)
{
    (void)held;
    if (width == 1) {
        copyShifted(y, samples, first, n, ahead, begin, end);
        return;
    }
    const Index blockLength = restartBlock(width);
    const auto sample = [&](Index j) { return samples[j - first]; };
    Counts counts{carry.nans, carry.positive, carry.negative};
    double sum = carry.sum;
    for (Index i = begin; i < end; ++i) {
        const kernels::TermRange now = window(i, width, ahead, n);
        if (i % blockLength == 0) {
            counts = Counts{};
            sum = +0.0;
            for (Index j = now.first; j <= now.last; ++j) {
                sum = platform::addToSum(sum, finiteOrZero(sample(j)));
                counts.add(sample(j), 1);
            }
        } else {
            const kernels::TermRange previous = window(i - 1, width, ahead, n);
            if (now.last > previous.last) {
                sum = platform::addToSum(sum, finiteOrZero(sample(now.last)));
                counts.add(sample(now.last), 1);
            }
            if (now.first > previous.first && !previous.empty()) {
                sum = sum - finiteOrZero(sample(previous.first));
                counts.add(sample(previous.first), -1);
            }
        }
        y[i - begin] = now.empty() ? +0.0 : combine(sum, counts);
    }
    carry = RunsumCarry{sum, counts.nans, counts.positive, counts.negative};
}

}  // namespace layer

// The layer's running sum (runsum_layer.hpp): one call of k__rsum's kernel
// per restart block, the same sums with the blocks whose windows are whole
// formed side by side, and the stream's continuation of the same recursion.
#include "runsum_layer.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "index_range.hpp"
#include "platform.hpp"
#include "rsum.hpp"
#include "rsum_side_by_side.hpp"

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

namespace {

// Restart block k's outputs p .. q and the samples s .. e its windows hold.
struct Block {
    Index p, q, s, e;
    Index outputs() const { return q - p + 1; }
    bool empty() const { return s > e; }
};

Block block(Index p, Index n, std::int32_t width, std::int32_t ahead)
{
    const Index q = minIndex(n, p + restartBlock(width)) - 1;
    return {p, q, window(p, width, ahead, n).first, window(q, width, ahead, n).last};
}

// Whether every window of the block is whole and within the signal: output
// j's is then samples s+j .. s+j+width-1, and the block's sums are the first
// outputs of the kernel's call on samples s .. e with Ahead width-1.
bool wholeWindows(const Block& b, Index n, std::int32_t width, std::int32_t ahead)
{
    return b.p + ahead - width + 1 >= 0 && b.q + ahead <= n - 1;
}

// The block's sums on x by one kernel call on the samples its windows hold,
// into y[p .. q] (and possibly past q, which the next block overwrites).
void blockByOneCall(double* y, const double* x, Index n, std::int32_t width, std::int32_t ahead,
                    const Block& b, double* signalScratch, double* outScratch)
{
    // One call of length L on samples s .. s+L-1, output j being output
    // p+j: Ahead becomes p-s+ahead (between p-q and width-1, so within
    // the 32-bit range), and the call's cuts at its ends fall where the
    // signal's do or where no output of the block reads.  Samples past e
    // (in the signal or not) are read as +0, which changes no sum: a sum
    // started from +0 is never -0, so s + 0 = s - 0 = s.  Outputs past
    // the block are formed and dropped (at most width-1 of them).
    const Index held = b.e - b.s + 1;
    const Index length = maxIndex(b.outputs(), held);
    const auto callAhead = static_cast<std::int32_t>(b.p - b.s + ahead);
    const double* signal = x + b.s;
    if (b.s + length > n || held < length) {
        std::memcpy(signalScratch, x + b.s, static_cast<std::size_t>(held) * sizeof(double));
        for (Index j = held; j < length; ++j)
            signalScratch[j] = +0.0;
        signal = signalScratch;
    }
    // Straight into y where the call's outputs fit; those past the
    // block are overwritten by the next one.
    double* const out = b.p + length <= n ? y + b.p : outScratch;
    rsumWindowSums(out, static_cast<std::int32_t>(length), signal, width, callAhead);
    if (out != y + b.p)
        std::memcpy(y + b.p, out, static_cast<std::size_t>(b.outputs()) * sizeof(double));
}

// What follows the block's sums on x in y[p .. q]: the non-finite samples'
// outputs and the empty windows' +0.
void finishBlock(double* y, const double* x, Index n, std::int32_t width, std::int32_t ahead,
                 const Block& b, double* signalScratch, double* outScratch)
{
    const Index p = b.p, q = b.q, s = b.s, e = b.e;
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
            const Index held = e - s + 1;
            const Index length = maxIndex(b.outputs(), held);
            const auto callAhead = static_cast<std::int32_t>(p - s + ahead);
            for (Index j = 0; j < held; ++j)
                signalScratch[j] = finiteOrZero(x[s + j]);
            for (Index j = held; j < length; ++j)
                signalScratch[j] = +0.0;
            rsumWindowSums(outScratch, static_cast<std::int32_t>(length), signalScratch, width,
                           callAhead);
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

// Restart blocks summed at once.  Four chains of two dependent additions
// overlap most of their latency; more do not pay here: the blocks start a
// multiple of 4 KiB apart (B = 2^16 doubles), so every chain's samples and
// outputs fall into the same sets of the first-level cache, and eight
// chains' streams outnumber its ways.  Measured on x86-64 (N = 2^22, width
// 31): four ran 2.1 to 2.4 times as fast as one block at a time wherever y
// lay against x; eight from 2.3 times as fast to 2.8 times as slow.
constexpr std::size_t sideBySideBlocks = 4;

// The blocks from p on whose windows are all whole, up to Chains of them,
// summed side by side when there are Chains (true), else nothing (false).
template <std::size_t Chains>
bool wholeBlocksSideBySide(double* y, const double* x, Index n, std::int32_t width,
                           std::int32_t ahead, Index p)
{
    const Index blockLength = restartBlock(width);
    const Block last = block(p + (Chains - 1) * blockLength, n, width, ahead);
    if (last.p >= n || last.outputs() != blockLength || !wholeWindows(last, n, width, ahead) ||
        !wholeWindows(block(p, n, width, ahead), n, width, ahead))
        return false;
    double* out[Chains];
    const double* signal[Chains];
    for (std::size_t c = 0; c < Chains; ++c) {
        const Index first = p + static_cast<Index>(c) * blockLength;
        out[c] = y + first;
        signal[c] = x + first + ahead - width + 1;
    }
    kernels::rsumFullWindowsSideBySide(out, signal, blockLength, width);
    return true;
}

}  // namespace

void runsumOneCallPerBlock(double* y, const double* x, Index n, std::int32_t width,
                           std::int32_t ahead, double* scratch)
{
    if (width == 1) {
        copyShifted(y, x, 0, n, ahead, 0, n);
        return;
    }
    double* const signalScratch = scratch;
    double* const outScratch = scratch + runsumScratch(n, width) / 2;
    for (Index p = 0; p < n; p += restartBlock(width)) {
        const Block b = block(p, n, width, ahead);
        if (b.empty()) {
            for (Index i = b.p; i <= b.q; ++i)
                y[i] = +0.0;
            continue;
        }
        blockByOneCall(y, x, n, width, ahead, b, signalScratch, outScratch);
        finishBlock(y, x, n, width, ahead, b, signalScratch, outScratch);
    }
}

void runsum(double* y, const double* x, Index n, std::int32_t width, std::int32_t ahead,
            double* scratch)
{
    // Sums carried in registers round as the kernel's stored ones only
    // where the platform's working type is double.
    if (!kernels::rsumSideBySideExact || width == 1) {
        runsumOneCallPerBlock(y, x, n, width, ahead, scratch);
        return;
    }
    double* const signalScratch = scratch;
    double* const outScratch = scratch + runsumScratch(n, width) / 2;
    const Index blockLength = restartBlock(width);
    // In ascending order, since a block by one call may write past its end
    // into the next block, which then overwrites those outputs.  Blocks
    // side by side write their own outputs only.
    for (Index p = 0; p < n;) {
        Index done = 0;
        if (wholeBlocksSideBySide<sideBySideBlocks>(y, x, n, width, ahead, p))
            done = sideBySideBlocks;
        else if (wholeBlocksSideBySide<sideBySideBlocks / 2>(y, x, n, width, ahead, p))
            done = sideBySideBlocks / 2;
        else {
            const Block b = block(p, n, width, ahead);
            if (b.empty())
                for (Index i = b.p; i <= b.q; ++i)
                    y[i] = +0.0;
            else
                blockByOneCall(y, x, n, width, ahead, b, signalScratch, outScratch);
            done = 1;
        }
        for (Index k = 0; k < done; ++k, p += blockLength) {
            const Block b = block(p, n, width, ahead);
            if (!b.empty())
                finishBlock(y, x, n, width, ahead, b, signalScratch, outScratch);
        }
    }
}

void runsumContinue(double* y, const double* samples, Index first, Index n, std::int32_t width,
                    std::int32_t ahead, Index begin, Index end, RunsumCarry& carry)
{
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

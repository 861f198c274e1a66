// The running sum of the function layer (Python's runsum and RunsumStream),
// on plain pointers and integers like the kernels it calls: it knows nothing
// of the interpreter.  One channel x[0 .. n-1], WIDTH w >= 1, AHEAD a; the
// window of output i is the samples max(0, i+a-w+1) .. min(n-1, i+a).
//
//   w = 1   y[i] = x[i+a] itself (its bits) where 0 <= i+a < n, else +0.
//   w > 1   the outputs fall into restart blocks of B = max(2^16, 4w)
//           outputs at fixed positions (block k: outputs kB .. kB+B-1).
//           Within a block, on z (x with every NaN and infinity replaced by
//           +0), the first output is its window summed in ascending order
//           from +0, and each later one is k__rsum's recursion: the previous
//           sum plus the sample entering, then minus the sample leaving.
//           An output whose window holds a NaN, or both infinities, is NaN;
//           one that holds only +Inf (-Inf) is +Inf (-Inf); an output whose
//           window is empty is +0; every other output is its sum.
//
// So a non-finite sample reaches only the outputs whose window holds it, and
// what the recursion carries (its rounding residue, a huge sample swallowing
// small ones, an overflow to Inf) lasts at most to the end of the block in
// which it left the window.  The blocks sit at fixed positions, so a stream
// that continues the recursion block by block gives the same bits as one
// call however the signal is split.
#ifndef RUNSUM_LAYER_HPP
#define RUNSUM_LAYER_HPP

#include <cstdint>

namespace layer {

using Index = std::int64_t;

// Outputs per restart block: max(2^16, 4 * width).
Index restartBlock(std::int32_t width);

// The doubles of scratch storage runsum needs for one channel.
Index runsumScratch(Index n, std::int32_t width);

// y[0 .. n-1] = the layer's running sums of x[0 .. n-1] (above), each block
// by one k__rsum call on the samples its windows hold: the definition, and
// the oracle of runsum.  y must not overlap x or scratch, which holds
// runsumScratch(n, width) doubles; n < 2^31.
void runsumOneCallPerBlock(double* y, const double* x, Index n, std::int32_t width,
                           std::int32_t ahead, double* scratch);

// The same bits, faster: blocks whose windows all lie whole in the signal
// run their recursions side by side, several at once
// (kernels/rsum_side_by_side.hpp), the others as above.  The same
// arguments and guarantees.
void runsum(double* y, const double* x, Index n, std::int32_t width, std::int32_t ahead,
            double* scratch);

// Where a stream's recursion stands: the sum of output `next - 1` on z and
// the NaN, +Inf and -Inf samples of its window (counts, exact below 2^53).
struct RunsumCarry {
    double sum;
    Index nans, positive, negative;
};

// Outputs begin .. end-1 of the layer's running sums of a signal of n
// samples, of which `samples` holds those from sample first on; the caller
// checks that it holds every sample those outputs read, and sample
// begin+ahead-width (the one that leaves at output begin) when it lies in
// the signal.  When
// begin is not the first output of a block, carry holds output begin-1's
// state; on return it holds output end-1's.  Before the signal has ended, n
// may be the samples received so far, provided that end-1+ahead < n: those
// outputs read no sample past it, so they are what the whole signal gives.
void runsumContinue(double* y, const double* samples, Index first, Index n, std::int32_t width,
                    std::int32_t ahead, Index begin, Index end, RunsumCarry& carry);

}  // namespace layer

#endif

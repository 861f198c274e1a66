// The order of operations is the contract.  Out[0] = ((+0.0 + S[a]) + ...)
// + S[b] in ascending order, each partial sum stored; then each output is
// formed from the previous output as stored in Out: add the entering sample
// first, then subtract the leaving sample from that sum, then store.
//
// Output i's window ends at enter(i) = i + Ahead, and the sample leaving it
// is leave(i) = i + Ahead - Width.  Both move by one per output, and with
// Width >= 1 the outputs split, in ascending order, into at most five phases:
//
//   before    nothing enters or leaves    (window entirely before sample 0)
//   growing   enter only                  (window cut at sample 0)
//   sliding   enter and leave             (full window)       } one or the
//   spanning  neither                     (window covers all) } other
//   shrinking leave only                  (window cut at sample N-1)
//   after     nothing enters or leaves    (window entirely past the end)
//
// With 0 <= Ahead < Width <= N only growing, sliding and shrinking occur, and
// this is the textbook three-phase recursion.  Bounds are 64-bit, so no
// Width or Ahead can overflow them.
#include "rsum.hpp"

#include "kernel_paths.hpp"
#include "platform.hpp"
#include "rsum_paths.hpp"

namespace {

using Index = std::int64_t;

Index clampToRange(Index value, Index lo, Index hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

}  // namespace

void rsumWindowSumsPlain(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                         std::int32_t Ahead)
{
    if (N <= 0)
        return;
    using platform::readBack;
    using W = platform::Working;

    // Initial sum: the window of output 0, cut to the signal.
    const Index first = clampToRange(Index{Ahead} - Width + 1, 0, N);
    const Index last = clampToRange(Index{Ahead}, -1, N - 1);
    Out[0] = +0.0;
    for (Index j = first; j <= last; ++j)
        Out[0] = static_cast<double>(W(readBack(&Out[0])) + Signal[j]);

    // Phase boundaries, as output indices clamped to [1, N].
    const Index enterBegin = clampToRange(-Index{Ahead}, 1, N);        // enter(i) >= 0
    const Index enterEnd = clampToRange(Index{N} - Ahead, 1, N);       // enter(i) <= N-1
    const Index leaveBegin = clampToRange(Index{Width} - Ahead, 1, N); // leave(i) >= 0
    const Index leaveEnd = clampToRange(Index{N} - Ahead + Width, 1, N);
    const Index bothBegin = leaveBegin < enterEnd ? leaveBegin : enterEnd;
    const Index bothEnd = leaveBegin < enterEnd ? enterEnd : leaveBegin;
    const bool slides = leaveBegin < enterEnd;

    Index i = 1;
    for (; i < enterBegin; ++i)  // before
        Out[i] = readBack(&Out[i - 1]);
    for (; i < bothBegin; ++i)  // growing
        Out[i] = static_cast<double>(W(readBack(&Out[i - 1])) + Signal[i + Ahead]);
    if (slides) {
        for (; i < bothEnd; ++i)  // sliding
            Out[i] = static_cast<double>((W(readBack(&Out[i - 1])) + Signal[i + Ahead]) -
                                         Signal[i + Ahead - Width]);
    } else {
        for (; i < bothEnd; ++i)  // spanning
            Out[i] = readBack(&Out[i - 1]);
    }
    for (; i < leaveEnd; ++i)  // shrinking
        Out[i] = static_cast<double>(W(readBack(&Out[i - 1])) - Signal[i + Ahead - Width]);
    for (; i < N; ++i)  // after
        Out[i] = readBack(&Out[i - 1]);
}

// The platform decides which path runs: on 64-bit Linux the previous output
// stays in a register where Out and Signal do not overlap, on 32-bit
// Windows always the recursion above.
void rsumWindowSums(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                    std::int32_t Ahead)
{
    platform::rsumWindowSumsOnBestPath(Out, N, Signal, Width, Ahead);
}

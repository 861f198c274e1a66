// The walk of the running-sum recursion through its phases, shared by every
// path of rsumWindowSums.  A path supplies only the carry: where the
// previous output is read from (`previous(i)` gives Out[i-1] as the path
// holds it, in the type the update is formed in) and how a new output is
// kept (`store(i, value)` writes Out[i]).
//
// The order of operations is the contract.  Out[0] = ((+0.0 + S[a]) + ...)
// + S[b] in ascending order, each partial sum stored; then each output is
// formed from the previous one: add the entering sample first, then subtract
// the leaving sample from that sum, then store.  Each addition has the
// running sum as its first operand (platform::addToSum), so a NaN result has
// the same bits on every path.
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
#ifndef RSUM_PHASES_HPP
#define RSUM_PHASES_HPP

#include "index_range.hpp"
#include "platform.hpp"

namespace kernels {

// The walk works on its own copy of the carry: a local whose address is
// never taken stays in registers even where the compiler does not inline
// the walk into its caller (GCC for 64-bit Windows does not), while a carry
// reached through a reference might share storage with Out, so that every
// store into Out would send the running sum back to memory and through the
// chain of additions.
template <class Carry>
void rsumWalkPhases(const Carry& start, Index n, const double* Signal, Index width, Index ahead)
{
    Carry carry = start;
    if (n <= 0)
        return;

    // Initial sum: the window of output 0, cut to the signal.
    const TermRange window = termRange(0, ahead, width, n);
    carry.store(0, +0.0);
    for (Index j = window.first; j <= window.last; ++j)
        carry.store(0, static_cast<double>(platform::addToSum(carry.previous(1), Signal[j])));

    // Phase boundaries, as output indices clamped to [1, N]: the entering
    // sample lies in the signal for enterBegin <= i < enterEnd, the leaving
    // one for leaveBegin <= i < leaveEnd.
    const Index enterBegin = clampToRange(-ahead, 1, n);
    const Index enterEnd = clampToRange(n - ahead, 1, n);
    const Index leaveBegin = clampToRange(width - ahead, 1, n);
    const Index leaveEnd = clampToRange(n - ahead + width, 1, n);
    const bool slides = leaveBegin < enterEnd;
    const Index bothBegin = slides ? leaveBegin : enterEnd;
    const Index bothEnd = slides ? enterEnd : leaveBegin;

    Index i = 1;
    for (; i < enterBegin; ++i)  // before
        carry.store(i, static_cast<double>(carry.previous(i)));
    for (; i < bothBegin; ++i)  // growing
        carry.store(i, static_cast<double>(platform::addToSum(carry.previous(i), Signal[i + ahead])));
    if (slides) {
        for (; i < bothEnd; ++i)  // sliding
            carry.store(i, static_cast<double>(
                               platform::addToSum(carry.previous(i), Signal[i + ahead]) -
                               Signal[i + ahead - width]));
    } else {
        for (; i < bothEnd; ++i)  // spanning
            carry.store(i, static_cast<double>(carry.previous(i)));
    }
    for (; i < leaveEnd; ++i)  // shrinking
        carry.store(i, static_cast<double>(carry.previous(i) - Signal[i + ahead - width]));
    for (; i < n; ++i)  // after
        carry.store(i, static_cast<double>(carry.previous(i)));
}

}  // namespace kernels

#endif

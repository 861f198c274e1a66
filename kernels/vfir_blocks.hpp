// The walk of vfirAccumulate's register and vector paths through the
// outputs, shared by every platform that has such paths; a platform adds
// only its blocks of outputs side by side (vector_blocks.hpp holds the
// vector targets' blocks).
//
// Each output's arithmetic is that of the plain loop: its sum starts from
// Out[i], and its terms follow in ascending signal index, each one the
// product Signal[j] * Bank(r, tap) rounded to double and then added to the
// sum, rounded to double.  Where every operation rounds to double, keeping
// the sum in a register instead of storing it after each term changes no
// bit, and neither does running independent outputs in separate registers
// or separate vector lanes.  Every product and addition goes through the
// platform's product and addToSum, which fix the order of the operands where
// the platform can.
//
// What the plain loop does and these paths skip is re-reading Select[i],
// Signal and Bank after each store into Out[i]; that is only safe when Out
// shares storage with none of them (outOverlapsInputsRead below).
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
#ifndef VFIR_BLOCKS_HPP
#define VFIR_BLOCKS_HPP

#include <cstdint>

#include "index_range.hpp"
#include "platform.hpp"
#include "storage_overlap.hpp"
#include "vfir_call.hpp"
#include "vfir_rules.hpp"

namespace vfir_blocks {

// 64 bits, so that i + Shift and the stretch bounds cannot overflow.
using kernels::Index;
using kernels::clampToRange;
using kernels::namesRow;
using platform::addToSum;
using platform::product;

// Named from the global namespace, so that a source that includes this
// header inside a namespace of its own still shares the struct.
using Call = ::VfirCall;

// Tap 0 of the row that `select` names; tap k of the row lies k times the
// platform's tap stride further on.
inline const double* rowStart(const Call& c, double select)
{
    return c.bank + platform::rowBase(select);
}

inline Index tapStride(const Call& c)
{
    return platform::tapStride(c.rows);
}

// Bank's address as the integer that vector code adds byte offsets to.
inline long long bankAddress(const Call& c)
{
    return static_cast<long long>(reinterpret_cast<std::uintptr_t>(c.bank));
}

// Outputs begin .. end-1, one at a time, over the plain loop's term range of
// each.  False at the first output with a term whose selector names no row,
// before that output is touched.
inline bool accumulateEach(const Call& c, Index begin, Index end)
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
inline bool rowStarts(const Call& c, Index i, int count, const double** starts)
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
inline const double* window(const Call& c, Index i)
{
    return c.signal + (i + c.shift - (c.taps - 1));
}

inline Index lastTapOffset(const Call& c)
{
    return (Index{c.taps} - 1) * tapStride(c);
}

// Four body outputs, each sum in its own register.
constexpr int registersBlockSize = 4;

inline bool registersBlock(const Call& c, Index i)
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

// Body outputs i .. end-1 in whole blocks of `size`, advancing i past each
// block done.  False, with i at the failing block, on a bad selector.  A
// block is anything called as block(c, i) that returns false on a bad
// selector; given as a function object rather than a function pointer, it
// is compiled into the loop, which then reads the call's fields once.
template <class Block>
inline bool accumulateBlocks(const Call& c, Index& i, Index end, Block block, Index size)
{
    for (; i + size <= end; i += size)
        if (!block(c, i))
            return false;
    return true;
}

// The outputs with all K terms, begin .. end-1: those whose window
// (kernels::termRange) the ends of Signal do not cut.  Windows move up by
// one sample from one output to the next, so that is from the output whose
// window starts at sample 0 to the one whose window ends at sample n-1,
// each held to the outputs there are.
struct BodyRange {
    Index begin, end;
};

inline BodyRange bodyRange(Index n, std::int32_t taps, Index shift)
{
    const kernels::TermRange window0 = kernels::uncutWindow(0, shift, taps);
    const Index begin = clampToRange(-window0.first, 0, n);
    return {begin, clampToRange(n - window0.last, begin, n)};
}

// The three stretches in order: the body as body(i, end) runs it, advancing
// i past the outputs it has done (false, with i at the block that found it,
// on a bad selector), then in blocks of four, the rest one output at a time.
template <class Body>
inline VfirStatus accumulateWith(const Call& c, Body body)
{
    if (c.n <= 0 || c.taps <= 0)
        return VfirStatus::complete;
    const BodyRange b = bodyRange(c.n, c.taps, c.shift);

    if (!accumulateEach(c, 0, b.begin))
        return VfirStatus::selectorOutOfRange;
    Index i = b.begin;
    const bool blocksDone =
        body(i, b.end) && accumulateBlocks(c, i, b.end, registersBlock, registersBlockSize);
    // After a bad selector i is the start of the block that found it, and
    // one output at a time from there stops right before that selector.
    const bool restDone = accumulateEach(c, i, c.n);
    return blocksDone && restDone ? VfirStatus::complete : VfirStatus::selectorOutOfRange;
}

// The body in blocks of the given kind.
template <class Block>
inline VfirStatus accumulate(const Call& c, Block block, Index size)
{
    return accumulateWith(
        c, [&](Index& i, Index end) { return accumulateBlocks(c, i, end, block, size); });
}

// Whether Out shares storage with the part of Signal, Bank or Select that
// the call reads.  Output i has terms when 0 <= i+S and i+S-K+1 <= N-1;
// those outputs are the part of Out and Select the call touches, and their
// terms read Signal from the first term of output 0 to the last of output
// N-1.  Where the whole arrays share nothing, which is the usual case and
// quick to see, neither do those parts.
inline bool outOverlapsInputsRead(const double* Out, Index n, const double* Signal,
                                  const double* Bank, std::int32_t rows, std::int32_t taps,
                                  const double* Select, Index shift)
{
    if (n <= 0 || taps <= 0)
        return false;  // nothing is read or written
    using kernels::elements;
    using kernels::overlap;
    const kernels::ByteRange wholeOut = elements(Out, 0, n - 1);
    if (!overlap(wholeOut, elements(Signal, 0, n - 1)) &&
        !overlap(wholeOut, elements(Bank, 0, Index{rows} * taps - 1)) &&
        !overlap(wholeOut, elements(Select, 0, n - 1)))
        return false;
    const Index firstOut = clampToRange(-shift, 0, n);
    const Index lastOut = clampToRange(n + taps - 2 - shift, -1, n - 1);
    if (firstOut > lastOut)
        return false;  // no output has a term
    const Index firstIn = kernels::termRange(0, shift, taps, n).first;
    const Index lastIn = kernels::termRange(n - 1, shift, taps, n).last;
    const kernels::ByteRange out = elements(Out, firstOut, lastOut);
    return overlap(out, elements(Signal, firstIn, lastIn)) ||
           overlap(out, elements(Bank, 0, Index{rows} * taps - 1)) ||
           overlap(out, elements(Select, firstOut, lastOut));
}

}  // namespace vfir_blocks

#endif

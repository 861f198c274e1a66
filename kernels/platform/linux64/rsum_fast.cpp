// The register path of rsumWindowSums (64-bit Linux).
//
// The same phases and the same operations as the plain recursion: Out[0]
// summed in ascending order from +0.0, then each output the previous one
// plus the entering sample, minus the leaving sample, each operation rounded
// to double.  Only the previous output comes from a register instead of
// being read back from Out, which changes no bit on SSE2 and takes the store
// and the reload off the chain of dependent additions.  That is safe only
// when Out does not overlap the part of Signal the call reads, which
// rsumPathFor checks.
#include "rsum_paths.hpp"

namespace {

// 64 bits, so that no Width or Ahead can overflow a bound.
using Index = std::int64_t;

Index clampToRange(Index value, Index lo, Index hi)
{
    return value < lo ? lo : value > hi ? hi : value;
}

void rsumInRegisters(double* Out, Index n, const double* Signal, Index width, Index ahead)
{
    if (n <= 0)
        return;

    // Initial sum: the window of output 0, cut to the signal.
    const Index first = clampToRange(ahead - width + 1, 0, n);
    const Index last = clampToRange(ahead, -1, n - 1);
    double sum = +0.0;
    for (Index j = first; j <= last; ++j)
        sum = sum + Signal[j];
    Out[0] = sum;

    // Phase boundaries, as output indices clamped to [1, N]: the entering
    // sample i + Ahead lies in the signal for enterBegin <= i < enterEnd,
    // the leaving sample i + Ahead - Width for leaveBegin <= i < leaveEnd.
    const Index enterBegin = clampToRange(-ahead, 1, n);
    const Index enterEnd = clampToRange(n - ahead, 1, n);
    const Index leaveBegin = clampToRange(width - ahead, 1, n);
    const Index leaveEnd = clampToRange(n - ahead + width, 1, n);
    const bool slides = leaveBegin < enterEnd;
    const Index bothBegin = slides ? leaveBegin : enterEnd;
    const Index bothEnd = slides ? enterEnd : leaveBegin;

    Index i = 1;
    for (; i < enterBegin; ++i)  // before: the window holds no sample yet
        Out[i] = sum;
    for (; i < bothBegin; ++i) {  // growing
        sum = sum + Signal[i + ahead];
        Out[i] = sum;
    }
    if (slides) {
        for (; i < bothEnd; ++i) {  // sliding
            sum = (sum + Signal[i + ahead]) - Signal[i + ahead - width];
            Out[i] = sum;
        }
    } else {
        for (; i < bothEnd; ++i)  // spanning: the window holds every sample
            Out[i] = sum;
    }
    for (; i < leaveEnd; ++i) {  // shrinking
        sum = sum - Signal[i + ahead - width];
        Out[i] = sum;
    }
    for (; i < n; ++i)  // after: the window has passed the last sample
        Out[i] = sum;
}

}  // namespace

RsumPath rsumPathFor(const double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                     std::int32_t Ahead)
{
    if (N <= 0)
        return RsumPath::registers;
    // Every sample read lies in the windows of outputs 0 .. N-1, cut to the
    // signal: from max(0, Ahead-Width+1) to min(N-1, N-1+Ahead).
    const Index firstIn = clampToRange(Index{Ahead} - Width + 1, 0, N);
    const Index lastIn = clampToRange(Index{N} - 1 + Ahead, -1, Index{N} - 1);
    if (firstIn > lastIn)
        return RsumPath::registers;
    const auto out = reinterpret_cast<std::uintptr_t>(Out);
    const auto in = reinterpret_cast<std::uintptr_t>(Signal);
    const std::uintptr_t outEnd = out + static_cast<std::uintptr_t>(N) * sizeof(double);
    const std::uintptr_t inBegin = in + static_cast<std::uintptr_t>(firstIn) * sizeof(double);
    const std::uintptr_t inEnd = in + static_cast<std::uintptr_t>(lastIn + 1) * sizeof(double);
    return out < inEnd && inBegin < outEnd ? RsumPath::plain : RsumPath::registers;
}

void rsumWindowSumsOnPath(RsumPath path, double* Out, std::int32_t N, const double* Signal,
                          std::int32_t Width, std::int32_t Ahead)
{
    if (path == RsumPath::registers)
        rsumInRegisters(Out, N, Signal, Width, Ahead);
    else
        rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
}

void rsumWindowSumsFast(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                        std::int32_t Ahead)
{
    rsumWindowSumsOnPath(rsumPathFor(Out, N, Signal, Width, Ahead), Out, N, Signal, Width, Ahead);
}

// The register path of rsumWindowSums (x86-64).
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
#include "rsum_phases.hpp"

namespace {

using kernels::clampToRange;
using kernels::Index;

// The previous output kept in a register; each output is still stored as it
// is formed.
struct RegisterCarry {
    double* out;
    double sum;
    double previous(Index) const { return sum; }
    void store(Index i, double value)
    {
        sum = value;
        out[i] = value;
    }
};

void rsumInRegisters(double* Out, Index n, const double* Signal, Index width, Index ahead)
{
    RegisterCarry carry{Out, +0.0};
    kernels::rsumWalkPhases(carry, n, Signal, width, ahead);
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

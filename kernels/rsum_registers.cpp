// The register path of rsumWindowSums and the choice of path, for every
// platform whose doubles round each operation to double (RsumPath in their
// paths.hpp).
//
// The same phases and the same operations as the plain recursion: Out[0]
// summed in ascending order from +0.0, then each output the previous one
// plus the entering sample, minus the leaving sample, each operation rounded
// to double.  Only the previous output comes from a register instead of
// being read back from Out, which changes no bit there and takes the store
// and the reload off the chain of dependent additions.  That is safe only
// when Out does not overlap the part of Signal the call reads, which
// rsumPathFor checks.
#include "rsum_paths.hpp"
#include "rsum_phases.hpp"
#include "storage_overlap.hpp"

namespace {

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

// Whether Out overlaps the part of Signal the call reads.  Every sample
// read lies in the windows of outputs 0 .. N-1: from the first of output
// 0's to the last of output N-1's.
bool outOverlapsSignalRead(const double* Out, Index n, const double* Signal, Index width,
                           Index ahead)
{
    if (n <= 0)
        return false;
    const Index firstIn = kernels::termRange(0, ahead, width, n).first;
    const Index lastIn = kernels::termRange(n - 1, ahead, width, n).last;
    return kernels::overlap(kernels::elements(Out, 0, n - 1),
                            kernels::elements(Signal, firstIn, lastIn));
}

// The plain recursion where Out shares storage with what the call reads,
// else the register path.  Defined here, not only as rsumPathFor, so that
// the public entry's call of it is compiled into it: an exported function
// may be replaced at load time, so calls to it stay calls.
RsumPath pathFor(const double* Out, Index n, const double* Signal, Index width, Index ahead)
{
    return outOverlapsSignalRead(Out, n, Signal, width, ahead) ? RsumPath::plain : RsumPath::registers;
}

}  // namespace

RsumPath rsumPathFor(const double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                     std::int32_t Ahead)
{
    return pathFor(Out, N, Signal, Width, Ahead);
}

bool rsumWindowSumsOnPath(RsumPath path, double* Out, std::int32_t N, const double* Signal,
                          std::int32_t Width, std::int32_t Ahead)
{
    switch (path) {
    case RsumPath::plain:
        rsumWindowSumsPlain(Out, N, Signal, Width, Ahead);
        return true;
    case RsumPath::registers:
        rsumInRegisters(Out, N, Signal, Width, Ahead);
        return true;
    }
    return false;
}

// The register path keeps a single caller, rsumWindowSumsOnPath, so that
// its carry stays in a register.
void rsumWindowSumsOnChosenPath(double* Out, std::int32_t N, const double* Signal,
                                std::int32_t Width, std::int32_t Ahead)
{
    rsumWindowSumsOnPath(pathFor(Out, N, Signal, Width, Ahead), Out, N, Signal, Width, Ahead);
}

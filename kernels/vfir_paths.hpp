// The ways vfirAccumulate can run.  The plain per-term loop is the
// definition; every other path gives bit for bit the same Out and status
// whenever Out shares storage with none of the ranges the call reads.
// Which paths there are is the platform's (paths.hpp in its folder of
// kernels/platform/: VfirPath and the table vfirPaths).
#ifndef VFIR_PATHS_HPP
#define VFIR_PATHS_HPP

#include <cstdint>
#include <optional>

#include "paths.hpp"
#include "vfir.hpp"

// The per-term loop: each term re-reads Select[i] and Out[i] and stores
// Out[i], so it is exact even when Out shares storage with an input.  Every
// platform has it, and the 32-bit Windows build runs nothing else.
VfirStatus vfirAccumulatePlain(double* Out, std::int32_t N, const double* Signal,
                               const double* Bank, std::int32_t A, std::int32_t K,
                               const double* Select, std::int32_t Shift);

// vfirSelectorsNameRows one selector at a time.
bool vfirSelectorsNameRowsPlain(const double* Select, std::int32_t N, std::int32_t A);

// The same test as fast as the platform's vectors allow (four vectors of
// selectors to a branch, vector_blocks.hpp), with the same answer for every
// value, NaN included; where there are no vectors, the plain one.
bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A);

// Every path keeps each output's own order of operations: its terms in
// ascending signal index, each product rounded to double and then added to
// the running sum.  The vector paths give each lane one output; a block of
// outputs whose selectors all hold one value (runs of outputs on one row)
// reads that row's tap once for all lanes, and any other block reads each
// lane's tap from its own row or picks it from Bank's column.  Outputs
// left over after the last whole block go four at a time in registers;
// outputs whose tap range is cut by either end of Signal, and the last few,
// are summed one at a time.

// The path vfirAccumulate takes for these arguments: plain when Out shares
// storage with the part of Signal, Bank or Select that the call reads,
// else the widest path this platform, processor and OS support; on x86-64
// the processor is asked about AVX2 only when the body has enough terms for
// AVX2 to repay the asking, and smaller calls take SSE2.
VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift);

// Runs the given path, whatever the storage, and gives its status; refuses
// (no value, nothing read or written) a value that names none of this
// platform's paths.  It does not ask the processor, so that a forced path
// costs what it costs inside the public entry: the caller sees to it that
// vfirPathRuns holds, and that only plain runs with shared storage.
std::optional<VfirStatus> vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N,
                                               const double* Signal, const double* Bank,
                                               std::int32_t A, std::int32_t K,
                                               const double* Select, std::int32_t Shift);

// Whether the path is one of this platform's and this processor and OS can
// run it (asked anew on every call; nothing is cached).
inline bool vfirPathRuns(VfirPath path)
{
    for (const VfirPathEntry& entry : vfirPaths)
        if (entry.path == path)
            return entry.runsHere();
    return false;
}

static_assert(kernels::inEnumOrder(vfirPaths), "vfirPaths lists VfirPath in its order");

#endif

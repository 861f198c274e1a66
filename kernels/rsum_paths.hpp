// The ways rsumWindowSums can run.  The plain recursion, which reads each
// previous output back from Out, is the definition; any other path gives bit
// for bit the same Out whenever Out and the part of Signal read do not
// overlap.  Which paths there are is the platform's (paths.hpp in its
// folder of kernels/platform/: RsumPath and the table rsumPaths).
//
//   plain      the recursion as written, reading Out[i-1] back from memory
//              for each output; every platform has it
//   registers  the same phases with the previous output carried in a
//              register; each output is still stored as it is formed
//              (rsum_registers.cpp, on every platform whose doubles
//              round each operation to double)
//
// The recursion is one chain of dependent additions, so no vector path can
// run outputs side by side without changing the order of operations.
#ifndef RSUM_PATHS_HPP
#define RSUM_PATHS_HPP

#include <cstdint>

#include "paths.hpp"
#include "rsum.hpp"

void rsumWindowSumsPlain(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                         std::int32_t Ahead);

// plain when Out overlaps the part of Signal the call reads, else the
// fastest path this platform has.
RsumPath rsumPathFor(const double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                     std::int32_t Ahead);

// Runs the given path, whatever the storage; false, with nothing read or
// written, for a value that names none of this platform's paths.
bool rsumWindowSumsOnPath(RsumPath path, double* Out, std::int32_t N, const double* Signal,
                          std::int32_t Width, std::int32_t Ahead);

// rsumPathFor, then that path: what rsumWindowSums does here.
void rsumWindowSumsOnChosenPath(double* Out, std::int32_t N, const double* Signal,
                                std::int32_t Width, std::int32_t Ahead);

static_assert(kernels::inEnumOrder(rsumPaths), "rsumPaths lists RsumPath in its order");

#endif

// The ways rsumWindowSums can run.  The plain recursion, which reads each
// previous output back from Out, is the definition; the other path gives bit
// for bit the same Out whenever Out and the part of Signal read do not
// overlap.
#ifndef RSUM_PATHS_HPP
#define RSUM_PATHS_HPP

#include <cstdint>

#include "rsum.hpp"

// The recursion as written, reading Out[i-1] back from memory for each
// output.  Both platforms have it, and the 32-bit Windows build runs nothing
// else.
void rsumWindowSumsPlain(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                         std::int32_t Ahead);

// x86-64 and portable builds (rsum_registers.cpp).
//
//   plain      the recursion above
//   registers  the same phases with the previous output carried in a
//              register; each output is still stored as it is formed
//
// The recursion is one chain of dependent additions, so no vector path can
// run outputs side by side without changing the order of operations.
enum class RsumPath { plain, registers };

// plain when Out overlaps the part of Signal the call reads, else registers.
RsumPath rsumPathFor(const double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                     std::int32_t Ahead);

// Runs the given path, whatever the storage.
void rsumWindowSumsOnPath(RsumPath path, double* Out, std::int32_t N, const double* Signal,
                          std::int32_t Width, std::int32_t Ahead);

// rsumPathFor, then rsumWindowSumsOnPath: what rsumWindowSums does here.
void rsumWindowSumsFast(double* Out, std::int32_t N, const double* Signal, std::int32_t Width,
                        std::int32_t Ahead);

#endif

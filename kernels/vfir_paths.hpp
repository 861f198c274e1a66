// The ways vfirAccumulate can run.  The plain per-term loop is the
// definition; every other path gives bit for bit the same Out and status
// whenever Out shares storage with none of the ranges the call reads.
#ifndef VFIR_PATHS_HPP
#define VFIR_PATHS_HPP

#include <cstdint>

#include "vfir.hpp"

// The per-term loop: each term re-reads Select[i] and Out[i] and stores
// Out[i], so it is exact even when Out shares storage with an input.  Both
// platforms have it, and the 32-bit Windows build runs nothing else.
VfirStatus vfirAccumulatePlain(double* Out, std::int32_t N, const double* Signal,
                               const double* Bank, std::int32_t A, std::int32_t K,
                               const double* Select, std::int32_t Shift);

// vfirSelectorsNameRows one selector at a time; the 32-bit Windows build
// runs this one.
bool vfirSelectorsNameRowsPlain(const double* Select, std::int32_t N, std::int32_t A);

// The same test, as fast as the platform's vectors allow (x86-64: eight
// selectors to a branch in SSE2 lanes) with the same answer for every
// value, NaN included; x86-64 and portable builds (platform/*/vfir_fast.cpp).
bool vfirSelectorsNameRowsFast(const double* Select, std::int32_t N, std::int32_t A);

// x86-64 and portable builds (platform/*/vfir_fast.cpp, walked by
// vfir_blocks.hpp).
//
//   plain      the loop above
//   registers  four outputs side by side, each sum held in a register
//   sse2       eight outputs in two-lane vectors, then four and two where
//              fewer than eight are left of the body; with A = 2 each
//              lane's tap picked from Bank's column by a mask (x86-64 only)
//   avx2Loads  sixteen outputs in four-lane vectors, each block on one row
//              or each lane's tap loaded from its own row: the AVX2 blocks
//              of the previous release, kept for comparison (x86-64 with
//              AVX2 only)
//   avx2       the same vectors: runs on one row summed thirty-two outputs
//              at a time, blocks where two runs meet from both rows' taps,
//              and with A from 2 to 8 each lane's tap picked by permutes
//              from Bank's column, in all of a block's vectors or (A from 3
//              to 8) beside vectors that load theirs (x86-64 with AVX2
//              only)
//
// Every path keeps each output's own order of operations: its terms in
// ascending signal index, each product rounded to double and then added to
// the running sum.  The vector paths give each lane one output; a block of
// outputs whose selectors all hold one value (runs of outputs on one row)
// reads that row's tap once for all lanes, and any other block reads each
// lane's tap from its own row or picks it from Bank's column.  Outputs
// left over after the last whole block go four at a time in registers;
// outputs whose tap range is cut by either end of Signal, and the last few,
// are summed one at a time.
enum class VfirPath { plain, registers, sse2, avx2Loads, avx2 };

// Every path with its name, for the tests and benchmarks that run each.
struct VfirPathName {
    VfirPath path;
    const char* name;
};
inline constexpr VfirPathName vfirPaths[] = {{VfirPath::plain, "plain"},
                                             {VfirPath::registers, "registers"},
                                             {VfirPath::sse2, "sse2"},
                                             {VfirPath::avx2Loads, "avx2Loads"},
                                             {VfirPath::avx2, "avx2"}};

// The path vfirAccumulate takes for these arguments: plain when Out shares
// storage with the part of Signal, Bank or Select that the call reads,
// else the widest path this platform, processor and OS support; on x86-64
// the processor is asked about AVX2 only when the body has enough terms for
// AVX2 to repay the asking, and smaller calls take SSE2.
VfirPath vfirPathFor(const double* Out, std::int32_t N, const double* Signal, const double* Bank,
                     std::int32_t A, std::int32_t K, const double* Select, std::int32_t Shift);

// Runs the given path, whatever the storage.  The caller sees to it that
// only plain runs with shared storage and that only paths for which
// vfirPathRuns holds are asked for (any other runs the plain loop).
VfirStatus vfirAccumulateOnPath(VfirPath path, double* Out, std::int32_t N, const double* Signal,
                                const double* Bank, std::int32_t A, std::int32_t K,
                                const double* Select, std::int32_t Shift);

// vfirPathFor, then vfirAccumulateOnPath: what vfirAccumulate does here.
inline VfirStatus vfirAccumulateFast(double* Out, std::int32_t N, const double* Signal,
                                     const double* Bank, std::int32_t A, std::int32_t K,
                                     const double* Select, std::int32_t Shift)
{
    const VfirPath path = vfirPathFor(Out, N, Signal, Bank, A, K, Select, Shift);
    return vfirAccumulateOnPath(path, Out, N, Signal, Bank, A, K, Select, Shift);
}

// Whether the path exists in this build and may run here: plain and
// registers everywhere, sse2 on x86-64, avx2Loads and avx2 on x86-64 where
// the processor has AVX2 and the OS saves the AVX registers (asked anew on
// every call; nothing is cached).
bool vfirPathRuns(VfirPath path);

#endif

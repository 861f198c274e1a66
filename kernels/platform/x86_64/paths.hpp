// The paths of the x86-64 platform (vfir_fast.cpp, which chooses among
// them, vfir_sse2.cpp, vfir_avx2.cpp; ../../rsum_registers.cpp).
//
//   plain      the per-term loop, the definition
//   registers  four outputs side by side, each sum held in a register
//   sse2       eight outputs in two-lane vectors, then four and two where
//              fewer than eight are left of the body; with A = 2 each lane's
//              tap picked from Bank's column by a mask
//   avx2Loads  sixteen outputs in four-lane vectors, each block on one row or
//              each lane's tap loaded from its own row: the AVX2 blocks of
//              the previous release, kept for comparison and never chosen
//   avx2       the same vectors: runs on one row summed thirty-two outputs at
//              a time, blocks where two runs meet from both rows' taps, and
//              with A from 2 to 8 each lane's tap picked by permutes from
//              Bank's column, in all of a block's vectors or (A from 3 to 8)
//              beside vectors that load theirs
//
// sse2 needs nothing beyond x86-64 itself; both AVX2 paths need a processor
// with AVX2 whose OS saves the AVX registers.
#ifndef PATHS_HPP
#define PATHS_HPP

#include "cpu_features.hpp"
#include "path_entry.hpp"
#include "rsum_register_paths.hpp"

// avx2Loads is compiled into the test and benchmark builds only
// (KERNELS_TEST_BUILD), never into a deliverable.
enum class VfirPath {
    plain,
    registers,
    sse2,
#ifdef KERNELS_TEST_BUILD
    avx2Loads,
#endif
    avx2
};

inline constexpr VfirPathEntry vfirPaths[] = {
    {VfirPath::plain, "plain", 1, true, kernels::onAnyProcessor},
    {VfirPath::registers, "registers", 1, true, kernels::onAnyProcessor},
    {VfirPath::sse2, "sse2", 2, true, kernels::onAnyProcessor},
#ifdef KERNELS_TEST_BUILD
    {VfirPath::avx2Loads, "avx2Loads", 4, false, platform::cpuHasAvx2},
#endif
    {VfirPath::avx2, "avx2", 4, true, platform::cpuHasAvx2}};

#endif

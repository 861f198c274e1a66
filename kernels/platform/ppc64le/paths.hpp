// The paths of the 64-bit little-endian POWER platform
// (../../vfir_vector_paths.cpp, ../../rsum_registers.cpp).
//
//   plain      the per-term loop, the definition
//   registers  four outputs side by side, each sum held in a register
//   vsx        eight outputs in two-lane VSX vectors, then four and two
//              where fewer than eight are left of the body: a block on one
//              row reads the row's tap once for all lanes, with A = 2 each
//              lane takes its row's tap from Bank's column by a bit select,
//              and any other block loads each lane's tap from its own row
//
// VSX is part of every processor that runs 64-bit little-endian Linux
// (POWER8 and later, the ABI's baseline): no check.
#ifndef PATHS_HPP
#define PATHS_HPP

#include "path_entry.hpp"
#include "rsum_register_paths.hpp"

enum class VfirPath { plain, registers, vsx };

inline constexpr VfirPathEntry vfirPaths[] = {
    {VfirPath::plain, "plain", 1, true, kernels::onAnyProcessor},
    {VfirPath::registers, "registers", 1, true, kernels::onAnyProcessor},
    {VfirPath::vsx, "vsx", 2, true, kernels::onAnyProcessor}};

#endif

// The paths of the portable platform (vfir_fast.cpp,
// ../../rsum_registers.cpp): the plain loops, the definition, and four
// outputs side by side with each sum held in a variable (registers).  No
// vector paths: standard C++ has no vectors.
#ifndef PATHS_HPP
#define PATHS_HPP

#include "path_entry.hpp"
#include "rsum_register_paths.hpp"

enum class VfirPath { plain, registers };

inline constexpr VfirPathEntry vfirPaths[] = {
    {VfirPath::plain, "plain", 1, true, kernels::onAnyProcessor},
    {VfirPath::registers, "registers", 1, true, kernels::onAnyProcessor}};

#endif

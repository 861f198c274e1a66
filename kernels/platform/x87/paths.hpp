// The paths of the 32-bit Windows build (vfir_paths.cpp, rsum_paths.cpp):
// the plain loops, always.  Here a value is rounded to double only when it
// is stored into Out and read back, so a sum kept in an x87 register would
// round differently; only the per-term store of the plain loops gives this
// platform's results.
#ifndef PATHS_HPP
#define PATHS_HPP

#include "path_entry.hpp"

enum class VfirPath { plain };

inline constexpr VfirPathEntry vfirPaths[] = {
    {VfirPath::plain, "plain", 1, true, kernels::onAnyProcessor}};

enum class RsumPath { plain };

inline constexpr RsumPathEntry rsumPaths[] = {{RsumPath::plain, "plain"}};

#endif

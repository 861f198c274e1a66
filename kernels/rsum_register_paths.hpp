// The paths of rsumWindowSums on every platform that has the register
// carry (rsum_registers.cpp; rsum_paths.hpp says what each path does): the
// plain recursion and the registers path.  Such a platform's paths.hpp
// includes this table as its own.
#ifndef RSUM_REGISTER_PATHS_HPP
#define RSUM_REGISTER_PATHS_HPP

#include "path_entry.hpp"

enum class RsumPath { plain, registers };

inline constexpr RsumPathEntry rsumPaths[] = {{RsumPath::plain, "plain"},
                                              {RsumPath::registers, "registers"}};

#endif

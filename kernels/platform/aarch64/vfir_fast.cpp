// The paths of vfirAccumulate on ARM64 (paths.hpp) are those of every
// platform whose vector paths are one target: ../../vfir_vector_paths.cpp
// over the NEON operations of vector_ops.hpp.  This source builds that one
// for as long as the platform's line in build_description.mk names this
// file instead of it.
#include "vfir_vector_paths.cpp"

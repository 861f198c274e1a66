// Which implementation the public kernels run in the x86-64 builds: a path
// chosen per call among the plain loops, the register paths and the SSE2
// and AVX2 paths (vfir_fast.cpp, ../../rsum_registers.cpp).
#ifndef KERNEL_PATHS_HPP
#define KERNEL_PATHS_HPP

#include "../paths_per_call.hpp"

#endif

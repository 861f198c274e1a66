// Which implementation the public kernels run in the portable builds: a
// path chosen per call between the plain loops and the register paths
// (vfir_fast.cpp, ../../rsum_registers.cpp).
#ifndef KERNEL_PATHS_HPP
#define KERNEL_PATHS_HPP

#include "../paths_per_call.hpp"

#endif

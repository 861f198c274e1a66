// The paths of rsumWindowSums of the platform that choice.hpp picks for this
// compiler and target, and their choice.
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X87)
#include "../x87/rsum_paths.cpp"
#else
#include "../../rsum_registers.cpp"
#endif

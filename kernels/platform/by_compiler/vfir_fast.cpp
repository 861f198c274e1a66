// The paths of vfirAccumulate of the platform that choice.hpp picks for this
// compiler and target, and their choice.
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X86_64)
#include "../x86_64/vfir_fast.cpp"
#elif defined(PLATFORM_CHOICE_AARCH64)
#include "../aarch64/vfir_fast.cpp"
#elif defined(PLATFORM_CHOICE_X87)
#include "../x87/vfir_paths.cpp"
#else
#include "../portable/vfir_fast.cpp"
#endif

// The fast paths of the platform that choice.hpp picks for this compiler and
// target (the x87 platform has none: its builds run the plain loops).
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X86_64)
#include "../x86_64/vfir_fast.cpp"
#elif defined(PLATFORM_CHOICE_PORTABLE)
#include "../portable/vfir_fast.cpp"
#endif

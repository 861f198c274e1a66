// The AVX2 blocks where choice.hpp picks the x86-64 platform, compiled for
// AVX2 as a whole (the route passes -mavx2 for this source alone on
// x86-64); nothing elsewhere.
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X86_64)
#include "../x86_64/vfir_avx2.cpp"
#endif

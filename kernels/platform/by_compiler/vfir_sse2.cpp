// The SSE2 blocks where choice.hpp picks the x86-64 platform; nothing
// elsewhere.
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X86_64)
#include "../x86_64/vfir_sse2.cpp"
#endif

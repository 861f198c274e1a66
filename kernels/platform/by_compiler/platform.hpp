// platform.hpp of the platform that choice.hpp picks for this compiler and target.
#include "choice.hpp"

#if defined(PLATFORM_CHOICE_X86_64)
#include "../x86_64/platform.hpp"
#elif defined(PLATFORM_CHOICE_AARCH64)
#include "../aarch64/platform.hpp"
#elif defined(PLATFORM_CHOICE_X87)
#include "../x87/platform.hpp"
#else
#include "../portable/platform.hpp"
#endif

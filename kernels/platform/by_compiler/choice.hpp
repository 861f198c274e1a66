// The platform a build takes when it names none: the builds that do not
// pick a folder of kernels/platform/ by their include path (the host's own
// mex command, the Octave package) put this folder there instead, and the
// compiler's own description of its target decides.
//
//   x86-64 with GCC or clang (any OS)          x86_64    SSE2 and AVX2 paths
//   ARM64 with GCC or clang (Linux, macOS)     aarch64   NEON path
//   32-bit x86 Windows, GCC, x87 arithmetic    x87       plain loops
//   anything else (MSVC, ...)                  portable  standard C++ only
//
// MSVC on x86-64 or ARM64 takes the portable platform: the x86_64 folder is
// written with GCC's inline assembly, and MSVC's ARM64 intrinsics differ
// from arm_neon.h's.
#ifndef PLATFORM_CHOICE_HPP
#define PLATFORM_CHOICE_HPP

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLATFORM_CHOICE_X86_64 1
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define PLATFORM_CHOICE_AARCH64 1
#elif defined(__i386__) && defined(_WIN32) && defined(__GNUC__) && !defined(__SSE2_MATH__)
#define PLATFORM_CHOICE_X87 1
#else
#define PLATFORM_CHOICE_PORTABLE 1
#endif

#endif

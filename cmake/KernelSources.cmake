# The kernel sources of each arithmetic, relative to the project root: the
# plain loops alone (x87), the plain loops with the SSE2/AVX2 fast paths
# (x86_64, for 64-bit Linux and 64-bit Windows), the plain loops with the
# NEON path (aarch64, ARM64 with GCC or clang), and the plain loops with the
# register paths in standard C++ (portable, every other host); and the
# sources of the builds that let the compiler's target pick one of those
# (kernels/platform/by_compiler: build_with_mex.m and the Octave package's
# Makefile, which list the same files).
set(VFIR_PLAIN_SOURCES kernels/vfir.cpp kernels/platform/x87/vfir_paths.cpp)
set(RSUM_PLAIN_SOURCES kernels/rsum.cpp kernels/platform/x87/rsum_paths.cpp)
set(VFIR_X86_64_SOURCES kernels/vfir.cpp kernels/platform/x86_64/vfir_fast.cpp
  kernels/platform/x86_64/vfir_sse2.cpp kernels/platform/x86_64/vfir_avx2.cpp)
set(VFIR_PORTABLE_SOURCES kernels/vfir.cpp kernels/platform/portable/vfir_fast.cpp)
set(VFIR_AARCH64_SOURCES kernels/vfir.cpp kernels/platform/aarch64/vfir_fast.cpp)
set(VFIR_BY_COMPILER_SOURCES kernels/vfir.cpp kernels/platform/by_compiler/vfir_fast.cpp
  kernels/platform/by_compiler/vfir_sse2.cpp kernels/platform/by_compiler/vfir_avx2.cpp)
# The running sums' register path is standard C++: one list for every
# platform that has paths beside the plain loop.
set(RSUM_REGISTER_SOURCES kernels/rsum.cpp kernels/rsum_registers.cpp)
set(RSUM_X86_64_SOURCES ${RSUM_REGISTER_SOURCES})
set(RSUM_PORTABLE_SOURCES ${RSUM_REGISTER_SOURCES})
set(RSUM_AARCH64_SOURCES ${RSUM_REGISTER_SOURCES})
set(RSUM_BY_COMPILER_SOURCES kernels/rsum.cpp kernels/platform/by_compiler/rsum_paths.cpp)

# The sources compiled with options of their own: the AVX2 blocks, compiled
# for AVX2 as a whole (nothing of them runs before the processor check).
# Source properties belong to a directory, so every directory whose targets
# compile them calls kernel_source_options(<project root>).
set(KERNEL_AVX2_SOURCES kernels/platform/x86_64/vfir_avx2.cpp)
function(kernel_source_options root)
  foreach(source ${KERNEL_AVX2_SOURCES})
    set_source_files_properties(${root}/${source} PROPERTIES COMPILE_OPTIONS -mavx2)
  endforeach()
endfunction()

# The test and benchmark builds of the kernels add what they force beside
# the public entry's paths (the avx2Loads blocks) and the hooks their tests
# use; no deliverable has them.
set(KERNEL_TEST_DEFINITIONS KERNELS_TEST_BUILD)

# Building from source for other hosts: the host's own mex command
# (build_with_mex.m, tried in Octave), the Octave package, the portable
# kernels natively and on ARM64 under emulation, and many signals at once
# on the host's parallel workers.

if(OCTAVE_CLI)
  find_program(MKOCTFILE mkoctfile)
  if(MKOCTFILE)
    add_test(NAME mex_script_in_octave COMMAND ${TESTS_DIR}/octave/mex_script_test.sh
      ${PROJECT_SOURCE_DIR})
    # The package, made from the sources and installed into a fresh prefix.
    add_test(NAME octave_package COMMAND ${TESTS_DIR}/octave/package_test.sh
      ${PROJECT_SOURCE_DIR})
    # The three readers of the build description plan the same compilations.
    add_test(NAME build_description_readers_agree
      COMMAND ${TESTS_DIR}/build_description/readers_agree.sh ${PROJECT_SOURCE_DIR})
    set_tests_properties(mex_script_in_octave octave_package build_description_readers_agree
      PROPERTIES LABELS other_hosts)
  else()
    message(WARNING "mkoctfile not found (Debian octave-dev): the mex script and the Octave "
      "package are not tested")
  endif()
endif()

# Many signals at once on the parallel package's workers, against a loop.
if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  execute_process(COMMAND ${OCTAVE_CLI} --norc --no-history --quiet --eval "pkg load parallel"
    RESULT_VARIABLE no_parallel OUTPUT_QUIET ERROR_QUIET)
  if(no_parallel)
    message(WARNING "Octave's parallel package (Debian octave-parallel) not found: the "
      "parallel workers are not tested")
  else()
    add_test(NAME octave_parallel_workers COMMAND ${TESTS_DIR}/octave/run_in_octave.sh octave
      ${PLUGINS_DIST_DIR} ${TESTS_DIR}/octave/test_parallel.m)
    # Four worker processes.
    set_tests_properties(octave_parallel_workers PROPERTIES LABELS other_hosts PROCESSORS 4)
    # The same tasks on a cluster server on the loopback address, its workers
    # loading the plug-ins from the unpacked archive.
    add_test(NAME octave_cluster_server COMMAND ${TESTS_DIR}/octave/cluster_test.sh
      ${PROJECT_SOURCE_DIR} ${PLUGINS_DIST_DIR})
    set_tests_properties(octave_cluster_server PROPERTIES LABELS other_hosts
      SKIP_RETURN_CODE 77 TIMEOUT 400)
  endif()
endif()

# The portable kernels, built for this machine with the deliverables'
# options, so that the portable code is checked on every run; a warning
# fails the build.
set(PLUGINS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(${PROJECT_SOURCE_DIR}/cmake/PortableKernels.cmake)
add_portable_kernel_tests(portable ${PLUGIN_COMPILE_OPTIONS} -Werror)
foreach(suite ${EVERY_PLATFORM_SUITES})
  add_test(NAME portable_${suite} COMMAND portable_${suite})
endforeach()
# The x86-64 kernels pass the contraction check too.
add_executable(contraction_check ${TESTS_DIR}/contraction_check.cpp)
target_link_libraries(contraction_check PRIVATE linux_kernels GTest::gtest_main)
target_compile_options(contraction_check PRIVATE ${KERNEL_TEST_OPTIONS})
add_test(NAME contraction_check COMMAND contraction_check)

# The same tests on ARM64, on the portable kernels and on the ARM64
# platform's (NEON), and the contraction check and the gateway tests with
# the kernels and both plug-ins as the builds outside CMake compile them
# there (the aarch64 platform): cross-built with GCC and with clang
# (tests/cross/), run under qemu's user-mode emulator with the cross
# sysroot; and the built code read back for fused multiply-adds.
find_program(QEMU_AARCH64 qemu-aarch64)
find_program(AARCH64_GXX aarch64-linux-gnu-g++)
find_program(AARCH64_CLANGXX NAMES clang++ clang++-14)
find_program(AARCH64_OBJDUMP aarch64-linux-gnu-objdump)
set(AARCH64_SYSROOT /usr/aarch64-linux-gnu)
if(QEMU_AARCH64 AND AARCH64_GXX AND AARCH64_CLANGXX AND AARCH64_OBJDUMP AND
   EXISTS ${AARCH64_SYSROOT}/lib)
  include(ExternalProject)
  set(aarch64_suites ${EVERY_PLATFORM_SUITES} route_contraction_check gateway_tests)
  foreach(suite ${EVERY_PLATFORM_SUITES})
    list(APPEND aarch64_suites neon_${suite})
  endforeach()
  foreach(compiler gcc clang)
    set(binary_dir ${CMAKE_BINARY_DIR}/aarch64-${compiler})
    set(byproducts)
    foreach(suite ${aarch64_suites} macho_host)
      list(APPEND byproducts ${binary_dir}/aarch64_${suite})
    endforeach()
    ExternalProject_Add(aarch64_${compiler}_kernels
      SOURCE_DIR ${TESTS_DIR}/cross
      BINARY_DIR ${binary_dir}
      CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-aarch64-linux-gnu-${compiler}.cmake
        -DCMAKE_BUILD_TYPE=Release
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${byproducts})
    foreach(suite ${aarch64_suites})
      add_test(NAME aarch64_${compiler}_${suite}
        COMMAND ${QEMU_AARCH64} -L ${AARCH64_SYSROOT} ${binary_dir}/aarch64_${suite})
      set_tests_properties(aarch64_${compiler}_${suite} PROPERTIES LABELS other_hosts TIMEOUT 600)
    endforeach()
    # Under emulation the fast-path sweeps leave out their longest calls,
    # which the native runs of the same sweeps make (fast_kernel_tests.cpp).
    set_tests_properties(aarch64_${compiler}_fast_kernel_tests
      aarch64_${compiler}_neon_fast_kernel_tests PROPERTIES ENVIRONMENT FAST_KERNEL_SWEEP=short)
    # No fused multiply-add in any of the code built, and the NEON path in
    # the plug-ins built as the routes outside CMake build them.
    add_test(NAME aarch64_${compiler}_no_fused_multiply_add
      COMMAND ${TESTS_DIR}/no_fused_multiply_add.sh ${AARCH64_OBJDUMP}
        ${binary_dir}/dist/k__vfir.mexa64 ${binary_dir}/dist/k__rsum.mexa64
        ${binary_dir}/libaarch64_kernels.a ${binary_dir}/libaarch64_neon_kernels.a
        ${binary_dir}/libaarch64_route_kernels.a)
    set_tests_properties(aarch64_${compiler}_no_fused_multiply_add PROPERTIES LABELS other_hosts)
  endforeach()
else()
  message(WARNING "qemu-aarch64, the aarch64 cross toolchain or clang not found (scripts/setup.sh "
    "all installs them): the portable kernels are not tested on ARM64")
endif()

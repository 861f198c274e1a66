# Building from source for other hosts: the host's own mex command
# (build_with_mex.m, tried in Octave), the Octave package, the portable
# kernels natively and on every cross platform of build_description.mk
# under emulation, and many signals at once on the host's parallel workers.

if(OCTAVE_CLI)
  find_program(MKOCTFILE mkoctfile)
  if(MKOCTFILE)
    add_test(NAME mex_script_in_octave COMMAND ${TESTS_DIR}/octave/mex_script_test.sh
      ${PROJECT_SOURCE_DIR})
    # The package, made from the sources and installed into a fresh prefix.
    add_test(NAME octave_package COMMAND ${TESTS_DIR}/octave/package_test.sh
      ${PROJECT_SOURCE_DIR})
    # The readers of the build description plan the same compilations.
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

# Every cross platform of the build description (a platform line with the
# cross facts, build_description.mk): the suites every platform runs, on
# the portable kernels and on the kernels of the platform its target takes,
# and the contraction check and the gateway tests with the kernels and both
# plug-ins as the builds outside CMake compile them there: cross-built with
# GCC and with clang (tests/cross/, cmake/CrossToolchain.cmake), run under
# the line's qemu with its sysroot; each build's bits compared with the
# .mexa64's under the line's NaN rule; and the built code read back for
# fused multiply-adds and the line's vector multiply.
include(ExternalProject)
foreach(platform IN LISTS BUILD_DESCRIPTION_CROSS_PLATFORMS)
  foreach(fact triple gcc clang sysroot qemu objdump nan)
    build_description_fact(${fact} ${platform} ${fact})
  endforeach()
  find_program(CROSS_${platform}_QEMU ${qemu})
  find_program(CROSS_${platform}_GXX ${gcc})
  find_program(CROSS_${platform}_CLANGXX ${clang})
  find_program(CROSS_${platform}_OBJDUMP ${objdump})
  set(CROSS_${platform}_SYSROOT ${sysroot})
  # Whether the platform's tools are all here: decided once, read also by
  # the macOS tests for the cross platform that serves their target.
  set(CROSS_${platform}_TESTED FALSE)
  if(CROSS_${platform}_QEMU AND CROSS_${platform}_GXX AND CROSS_${platform}_CLANGXX AND
     CROSS_${platform}_OBJDUMP AND EXISTS ${sysroot}/lib)
    set(CROSS_${platform}_TESTED TRUE)
  endif()
  if(NOT CROSS_${platform}_TESTED)
    message(WARNING "${qemu}, ${gcc}, ${clang}, ${objdump} or ${sysroot} not found "
      "(scripts/setup.sh all installs them): nothing is tested on ${platform}")
    foreach(compiler gcc clang)
      add_skipped_test(${platform}_${compiler}_same_bits_as_mexa64
        "${qemu}, ${gcc}, ${clang}, ${objdump} or ${sysroot} not found")
    endforeach()
    continue()
  endif()
  set(suites)
  foreach(suite ${EVERY_PLATFORM_SUITES})
    list(APPEND suites portable_${suite})
  endforeach()
  build_description_platform(route_platform ${triple})
  if(NOT route_platform STREQUAL "portable")
    foreach(suite ${EVERY_PLATFORM_SUITES})
      list(APPEND suites platform_${suite})
    endforeach()
  endif()
  list(APPEND suites route_contraction_check gateway_tests)
  foreach(compiler gcc clang)
    set(name ${platform}_${compiler})
    set(binary_dir ${CMAKE_BINARY_DIR}/cross-${name})
    set(byproducts)
    foreach(suite ${suites} same_bits_tests)
      list(APPEND byproducts ${binary_dir}/${suite})
    endforeach()
    ExternalProject_Add(cross_${name}
      SOURCE_DIR ${TESTS_DIR}/cross
      BINARY_DIR ${binary_dir}
      CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/CrossToolchain.cmake
        -DCROSS_PLATFORM=${platform} -DCROSS_COMPILER=${compiler}
        -DCMAKE_BUILD_TYPE=Release
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${byproducts})
    foreach(suite ${suites})
      add_test(NAME ${name}_${suite}
        COMMAND ${CROSS_${platform}_QEMU} -L ${sysroot} ${binary_dir}/${suite})
      set_tests_properties(${name}_${suite} PROPERTIES LABELS other_hosts TIMEOUT 600)
      # Under emulation the fast-path sweeps leave out their longest calls,
      # which the native runs of the same sweeps make (fast_kernel_tests.cpp).
      if(suite MATCHES "fast_kernel_tests$")
        set_tests_properties(${name}_${suite} PROPERTIES ENVIRONMENT FAST_KERNEL_SWEEP=short)
      endif()
    endforeach()
    # The bits of every call of the gateway tables and sweeps, written under
    # qemu, and the .mexa64's compared with them.
    set(digests ${binary_dir}/digests.txt)
    add_test(NAME ${name}_digests COMMAND ${CROSS_${platform}_QEMU} -L ${sysroot}
      ${binary_dir}/same_bits_tests --gtest_filter=DigestsOfThisBuild.*)
    set_tests_properties(${name}_digests PROPERTIES LABELS other_hosts TIMEOUT 600
      ENVIRONMENT DIGESTS_OUT=${digests} FIXTURES_SETUP ${name}_digests
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    add_same_bits_test(${name}_same_bits_as_mexa64 ${digests} ${nan} ${name}_digests)
    set_tests_properties(${name}_same_bits_as_mexa64 PROPERTIES LABELS other_hosts)
    # No fused multiply-add in any of the code built, and the vector path in
    # the plug-ins built as the routes outside CMake build them.
    set(kernel_libraries ${binary_dir}/libportable_kernels.a ${binary_dir}/libroute_kernels.a)
    if(NOT route_platform STREQUAL "portable")
      list(APPEND kernel_libraries ${binary_dir}/libplatform_kernels.a)
    endif()
    add_test(NAME ${name}_no_fused_multiply_add
      COMMAND ${TESTS_DIR}/no_fused_multiply_add.sh ${platform}
        ${binary_dir}/dist/k__vfir.mexa64 ${binary_dir}/dist/k__rsum.mexa64 ${kernel_libraries})
    set_tests_properties(${name}_no_fused_multiply_add PROPERTIES LABELS other_hosts)
  endforeach()
endforeach()

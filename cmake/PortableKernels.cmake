# The kernels on one platform of the build description and the kernel
# suites every platform runs against them (EVERY_PLATFORM_SUITES): the
# portable platform for the native build (tests/other_hosts.cmake), the
# portable platform and the target's own for each cross build
# (tests/cross/).  Expects PLUGINS_SOURCE_DIR and a GTest::gtest_main
# target.
#
#   add_platform_kernel_tests(PREFIX PLATFORM OPTION...)
# makes the library PREFIX_kernels, its sources (the build description's
# for that platform) compiled with the given options and each source's own,
# and one test program PREFIX_<suite> per suite.  The tests' own reference
# loops are always compiled without contraction.
#   add_portable_kernel_tests(PREFIX OPTION...)
# the same on the portable platform.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
set(EVERY_PLATFORM_SUITES kernel_tests fast_kernel_tests contraction_check)

function(add_platform_kernel_tests prefix platform)
  build_description_sources(sources ${platform} k__vfir k__rsum KERNELS)
  add_library(${prefix}_kernels STATIC ${sources})
  build_description_includes(includes ${platform} KERNELS)
  target_include_directories(${prefix}_kernels PUBLIC ${includes})
  target_compile_options(${prefix}_kernels PRIVATE ${ARGN})
  build_description_source_options(${prefix}_kernels)
  foreach(suite ${EVERY_PLATFORM_SUITES})
    add_executable(${prefix}_${suite} ${PLUGINS_SOURCE_DIR}/tests/${suite}.cpp)
    target_include_directories(${prefix}_${suite} PRIVATE ${PLUGINS_SOURCE_DIR}/tests)
    target_link_libraries(${prefix}_${suite} PRIVATE ${prefix}_kernels GTest::gtest_main)
    target_compile_options(${prefix}_${suite} PRIVATE -O2 -ffp-contract=off -fno-fast-math)
  endforeach()
endfunction()

function(add_portable_kernel_tests prefix)
  add_platform_kernel_tests(${prefix} portable ${ARGN})
endfunction()

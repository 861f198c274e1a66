# The kernels on the portable platform (kernels/platform/portable) and the
# kernel tests against them, for the native build (tests/other_hosts.cmake)
# and the aarch64 cross builds (tests/aarch64/).  Expects PLUGINS_SOURCE_DIR
# and a GTest::gtest_main target.
#
#   add_portable_kernel_tests(PREFIX OPTION...)
# makes the library PREFIX_kernels, its sources (the build description's)
# compiled with the given options and each source's own, and the test
# programs PREFIX_kernel_tests, PREFIX_fast_kernel_tests and
# PREFIX_contraction_check.  The tests' own reference loops are always
# compiled without contraction.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
set(PORTABLE_KERNEL_TESTS kernel_tests fast_kernel_tests contraction_check)

function(add_portable_kernel_tests prefix)
  build_description_sources(sources portable k__vfir k__rsum KERNELS)
  add_library(${prefix}_kernels STATIC ${sources})
  build_description_includes(includes portable)
  list(REMOVE_ITEM includes "${BUILD_DESCRIPTION_ROOT}/plugins")
  target_include_directories(${prefix}_kernels PUBLIC ${includes})
  target_compile_options(${prefix}_kernels PRIVATE ${ARGN})
  build_description_source_options(${prefix}_kernels)
  foreach(suite ${PORTABLE_KERNEL_TESTS})
    add_executable(${prefix}_${suite} ${PLUGINS_SOURCE_DIR}/tests/${suite}.cpp)
    target_include_directories(${prefix}_${suite} PRIVATE ${PLUGINS_SOURCE_DIR}/tests)
    target_link_libraries(${prefix}_${suite} PRIVATE ${prefix}_kernels GTest::gtest_main)
    target_compile_options(${prefix}_${suite} PRIVATE -O2 -ffp-contract=off -fno-fast-math)
  endforeach()
endfunction()

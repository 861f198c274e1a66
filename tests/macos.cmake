# The macOS plug-ins: the packaging of each file, read from the built file.
if(NOT PLUGINS_BUILD_MACOS)
  return()
endif()

foreach(flavour arm64:mexmaca64 x86_64:mexmaci64)
  string(REPLACE ":" ";" flavour ${flavour})
  list(GET flavour 0 arch)
  list(GET flavour 1 suffix)
  foreach(plugin k__vfir k__rsum)
    string(TOUPPER ${plugin} upper)
    string(REPLACE "K__" "" kernel ${upper})
    # The Intel k__vfir has the x86-64 platform's AVX2 path, chosen at call
    # time.
    set(paths)
    if(plugin STREQUAL k__vfir AND arch STREQUAL x86_64)
      set(paths --avx2-path)
    endif()
    add_test(NAME packaging_${plugin}_${suffix} COMMAND ${Python3_EXECUTABLE}
      ${TESTS_DIR}/macho_packaging_check.py --arch ${arch} --objdump ${MACOS_OBJDUMP} ${paths}
      ${PLUGINS_DIST_DIR}/${plugin}.${suffix} ${${kernel}_HOST_FUNCTIONS})
  endforeach()
endforeach()

# Each flavour's kernels of k__vfir behind the tests' probe entry
# (tests/macos/vfir_path_probe.cpp), built as the plug-ins are, for the
# test host to ask which path an ordinary call takes there; never shipped.
set(VFIR_PATH_PROBE_DIR ${CMAKE_CURRENT_BINARY_DIR}/vfir_path_probe)
add_mac_plugin(vfir_path_probe ARCH arm64 SUFFIX .mexmaca64 TARGET arm64-apple-macos11
  MIN_OS 11.0 KERNELS_OF k__vfir SOURCES ${TESTS_DIR}/macos/vfir_path_probe.cpp
  OUTPUT_DIR ${VFIR_PATH_PROBE_DIR})
add_mac_plugin(vfir_path_probe ARCH x86_64 SUFFIX .mexmaci64 TARGET x86_64-apple-macos10.15
  MIN_OS 10.15 KERNELS_OF k__vfir SOURCES ${TESTS_DIR}/macos/vfir_path_probe.cpp
  OUTPUT_DIR ${VFIR_PATH_PROBE_DIR})

# The test host: the Mach-O test loader (tests/macos/) binding each plug-in's
# imports to the stand-in host, whose error call long-jumps.  It writes a
# digest of every call, which the Linux gateway tests then compare with
# their own; and it asks the probe which path an ordinary call takes.  The
# Intel flavour runs natively (the AVX2 path where this processor has it)
# and under qemu-x86_64 with processor models that make it take the SSE2
# path: one without AVX, one whose highest basic leaf is below the one that
# reports AVX2.
add_executable(macho_host ${TESTS_DIR}/macos/macho_host.cpp ${TESTS_DIR}/macos/macho_loader.cpp
  ${TESTS_DIR}/macos/standin_dylibs.cpp ${STANDIN_DIR}/call_longjmp.cpp)
target_include_directories(macho_host PRIVATE ${TESTS_DIR}/macos
  ${PROJECT_SOURCE_DIR}/kernels/platform/x86_64)
target_compile_options(macho_host PRIVATE ${KERNEL_TEST_OPTIONS} -Wall -Wextra)
target_link_libraries(macho_host PRIVATE gateway_cases)
add_dependencies(macho_host k__vfir_x86_64_macos k__rsum_x86_64_macos
  vfir_path_probe_x86_64_macos)

find_program(QEMU_X86_64 qemu-x86_64)
set(mexmaci64_runs native)
if(QEMU_X86_64)
  list(APPEND mexmaci64_runs no_avx leaf_below_7)
else()
  message(WARNING "qemu-x86_64 not found (Debian qemu-user): the .mexmaci64 files are run "
    "natively only")
  foreach(run no_avx leaf_below_7)
    add_skipped_test(mexmaci64_${run}_same_bits_as_mexa64 "qemu-x86_64 not found")
  endforeach()
endif()
set(run_native)
set(run_no_avx ${QEMU_X86_64} -cpu Nehalem)
set(run_leaf_below_7 ${QEMU_X86_64} -cpu Haswell,level=4)
foreach(run IN LISTS mexmaci64_runs)
  set(digests ${CMAKE_CURRENT_BINARY_DIR}/mexmaci64_${run}_digests.txt)
  add_test(NAME mexmaci64_host_${run}
    COMMAND ${run_${run}} $<TARGET_FILE:macho_host> ${PLUGINS_DIST_DIR} .mexmaci64 ${digests}
      ${VFIR_PATH_PROBE_DIR}/vfir_path_probe.mexmaci64)
  set_tests_properties(mexmaci64_host_${run} PROPERTIES FIXTURES_SETUP mexmaci64_${run}_digests
    TIMEOUT 600)
  if(NOT run STREQUAL native)
    # The host asks the processor as the plug-ins do: neither model may
    # offer the AVX2 path.
    set_tests_properties(mexmaci64_host_${run} PROPERTIES
      FAIL_REGULAR_EXPRESSION "this processor runs the AVX2 path")
  endif()
  add_same_bits_test(mexmaci64_${run}_same_bits_as_mexa64 ${digests} negative
    mexmaci64_${run}_digests)
endforeach()

# The Apple-silicon flavour under qemu, on the test host cross-built
# (tests/macos/) for the cross platform that serves its target, the one
# whose processor runs its code.  That processor creates the default NaN
# its line names (ARM64: the positive one, where x86-64 creates the
# negative one); every other bit must be the .mexa64's.
execute_process(COMMAND ${MACOS_CLANGXX} --target=arm64-apple-macos11 -dumpmachine
  OUTPUT_VARIABLE mexmaca64_target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
build_description_platform(platform ${mexmaca64_target})
include(ExternalProject)
if(platform IN_LIST BUILD_DESCRIPTION_CROSS_PLATFORMS AND CROSS_${platform}_TESTED)
  set(binary_dir ${CMAKE_BINARY_DIR}/macho-host-${platform})
  ExternalProject_Add(macho_host_${platform}
    SOURCE_DIR ${TESTS_DIR}/macos
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/CrossToolchain.cmake
      -DCROSS_PLATFORM=${platform} -DCROSS_COMPILER=gcc
      -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${binary_dir}/macho_host)
  build_description_fact(nan ${platform} nan)
  set(digests ${CMAKE_CURRENT_BINARY_DIR}/mexmaca64_digests.txt)
  add_test(NAME mexmaca64_host_under_qemu
    COMMAND ${CROSS_${platform}_QEMU} -L ${CROSS_${platform}_SYSROOT} ${binary_dir}/macho_host
      ${PLUGINS_DIST_DIR} .mexmaca64 ${digests}
      ${VFIR_PATH_PROBE_DIR}/vfir_path_probe.mexmaca64)
  set_tests_properties(mexmaca64_host_under_qemu PROPERTIES FIXTURES_SETUP mexmaca64_digests
    TIMEOUT 600)
  add_same_bits_test(mexmaca64_same_bits_as_mexa64 ${digests} ${nan} mexmaca64_digests)
else()
  message(WARNING "no cross build for ${mexmaca64_target}: the .mexmaca64 files are not run")
  add_skipped_test(mexmaca64_same_bits_as_mexa64 "no cross build for ${mexmaca64_target}")
endif()

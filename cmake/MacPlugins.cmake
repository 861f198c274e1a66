# The macOS deliverables: <dist>/k__vfir.mexmaca64 and <dist>/k__rsum.mexmaca64
# for Apple silicon (arm64), <dist>/k__vfir.mexmaci64 and <dist>/k__rsum.mexmaci64
# for Intel Macs (x86_64), one architecture per file.  Built here with
# Debian's clang 14 and lld 14's Mach-O linker, with no Apple SDK: the few
# standard headers the sources include are the compiler's own (its resource
# folder: <stdint.h>, <stddef.h>, <float.h>, <immintrin.h>, <arm_neon.h>)
# and our small C++ headers in macos/include; the host's libraries are
# the text-based stubs packaging/libmx.tbd and packaging/libmex.tbd.
#
# Sources and options: the build description's (build_description.mk) for
# each flavour's target as clang names it (arm64-apple-macos11,
# x86_64-apple-macos10.15) and the platform it gives that target: x86_64,
# with its SSE2 and AVX2 paths and the call-time processor check, for the
# Intel flavour; for arm64 whatever platform the description gives Apple's
# arm64 target.  Every product and sum rounded to double as written (no
# contraction, on the command line; no fast-math), and nothing of the C or
# C++ run-time: the description's deliverable options but GCC's
# -fno-tree-loop-distribute-patterns, which clang does not know; here
# -ffreestanding keeps clang from turning loops into library calls (which
# would not link: the stubs declare none).  Unwind tables stay on: the
# host's error call ends a call by unwinding through the plug-in's frames,
# which on macOS reads each function's compact unwind entry (__unwind_info).
#
# Packaging: an MH_BUNDLE exporting only _mexFunction
# (packaging/macos.exports), importing by two-level namespace from
# @rpath/libmx.dylib and @rpath/libmex.dylib, and dyld_stub_binder from
# /usr/lib/libSystem.B.dylib because lld 14 writes lazy-binding stubs and
# requires it (packaging/libSystem.tbd); no LC_RPATH (the host supplies the
# run path), no initialisers.  Compact unwind entries cover every function:
# lld 14 ends the table too early when it folds the last functions' entries
# into one, which cmake/unwind_sentinel.py corrects after the link.
# LC_BUILD_VERSION: macOS 11.0 for arm64, 10.15 for x86_64.  lld 14 has no option to drop local symbols (its -x is not
# implemented), so llvm-strip -x removes them from the linked file; it
# rewrites the linker's ad hoc signature (linker-signed, SHA-256 page
# hashes, the file's name as identifier) over the stripped file.  Nothing
# of the build's folders goes into the files, and the UUID is a hash of the
# contents, so a rebuild gives the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
set(MACOS_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
# The compiler's dependency files name their outputs by absolute path; CMake
# then rewrites them into the paths the generator expects.
cmake_policy(SET CMP0116 NEW)

# The tools, each by its Debian name: MACOS_CLANGXX, MACOS_LD64, MACOS_STRIP
# and (for the packaging test) MACOS_OBJDUMP.
set(missing "")
foreach(variable_tool CLANGXX:clang++-14 LD64:ld64.lld-14 STRIP:llvm-strip-14
                      OBJDUMP:llvm-objdump-14)
  string(REPLACE ":" ";" variable_tool ${variable_tool})
  list(GET variable_tool 0 variable)
  list(GET variable_tool 1 tool)
  find_program(MACOS_${variable} NAMES ${tool})
  if(NOT MACOS_${variable})
    list(APPEND missing ${tool})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "PLUGINS_BUILD_MACOS is ON, but ${missing} not found.  Install them "
    "with 'scripts/setup.sh all' (Debian packages clang-14, lld-14 and llvm-14), or "
    "configure with -DPLUGINS_BUILD_MACOS=OFF.")
endif()
# The interpreter the top-level CMakeLists.txt chose, which must be there;
# the build's own script needs nothing but the standard library.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${MACOS_CLANGXX} -print-resource-dir
  OUTPUT_VARIABLE MACOS_CLANG_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

# What the macOS route adds to the description's options: no header of this
# machine, the compiler's own C headers and our C++ wrappers of them,
# freestanding code with unwind tables.
set(MACOS_PACKAGING_OPTIONS -ffreestanding -funwind-tables -fasynchronous-unwind-tables
  -nostdinc -nostdinc++ -isystem ${PROJECT_SOURCE_DIR}/macos/include
  -isystem ${MACOS_CLANG_RESOURCE_DIR}/include -Werror=unused-command-line-argument)
set(MACOS_LINK_INPUTS ${MACOS_PACKAGING_DIR}/libmx.tbd ${MACOS_PACKAGING_DIR}/libmex.tbd
  ${MACOS_PACKAGING_DIR}/libSystem.tbd)

# add_mac_plugin(<name> ARCH <arm64|x86_64> SUFFIX <suffix> TARGET <triple>
#                MIN_OS <version>
#                [KERNELS_OF <plug-in> SOURCES <source>... OUTPUT_DIR <folder>])
# <dist>/<name><suffix> from the plug-in's sources on the platform the build
# description gives <triple>; its target <name>_<arch>_macos.  With
# KERNELS_OF, a bundle of the tests' instead, built as the plug-ins are:
# that plug-in's kernel sources and the given ones, into OUTPUT_DIR.
function(add_mac_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 P "" "ARCH;SUFFIX;TARGET;MIN_OS;KERNELS_OF;OUTPUT_DIR"
    SOURCES)
  # The description names a target as the compiler reports it.
  execute_process(COMMAND ${MACOS_CLANGXX} --target=${P_TARGET} -dumpmachine
    OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  build_description_platform(platform ${target})
  set(output_dir "${PLUGINS_DIST_DIR}")
  if(P_KERNELS_OF)
    build_description_sources(sources ${platform} ${P_KERNELS_OF} KERNELS)
    list(APPEND sources ${P_SOURCES})
    set(output_dir "${P_OUTPUT_DIR}")
  else()
    build_description_sources(sources ${platform} ${name})
  endif()
  build_description_includes(includes ${platform})
  build_description_options(options ${platform} ${target} DELIVERABLE)
  list(REMOVE_ITEM options -fno-tree-loop-distribute-patterns)
  list(TRANSFORM includes PREPEND -I)
  set(work "${CMAKE_BINARY_DIR}/macos/${P_ARCH}/${name}")
  set(objects "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${BUILD_DESCRIPTION_ROOT}" "${source}")
    string(REGEX REPLACE "[/.]" "_" stem "${relative}")
    set(object "${work}/${stem}.o")
    add_custom_command(OUTPUT "${object}"
      COMMAND ${MACOS_CLANGXX} --target=${P_TARGET} ${options} ${BUILD_${relative}_OPTIONS}
        ${MACOS_PACKAGING_OPTIONS} ${includes}
        -MD -MF "${object}.d" -c "${source}" -o "${object}"
      DEPENDS "${source}" "${BUILD_DESCRIPTION_FILE}"
      DEPFILE "${object}.d"
      COMMENT "macOS ${P_ARCH}: compiling ${relative} for ${name}" VERBATIM)
    list(APPEND objects "${object}")
  endforeach()
  set(linked "${work}/${name}${P_SUFFIX}")
  set(output "${output_dir}/${name}${P_SUFFIX}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${MACOS_LD64} -arch ${P_ARCH} -bundle
      -platform_version macos ${P_MIN_OS} ${P_MIN_OS}
      -exported_symbols_list ${MACOS_PACKAGING_DIR}/macos.exports
      -adhoc_codesign -o "${linked}" ${objects} ${MACOS_LINK_INPUTS}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unwind_sentinel.py "${linked}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND ${MACOS_STRIP} -x -o "${output}" "${linked}"
    DEPENDS ${objects} ${MACOS_LINK_INPUTS} ${MACOS_PACKAGING_DIR}/macos.exports
      ${PROJECT_SOURCE_DIR}/cmake/unwind_sentinel.py
    COMMENT "macOS ${P_ARCH}: linking ${name}${P_SUFFIX}" VERBATIM)
  add_custom_target(${name}_${P_ARCH}_macos ALL DEPENDS "${output}")
endfunction()

foreach(plugin IN LISTS BUILD_PLUGINS)
  add_mac_plugin(${plugin} ARCH arm64 SUFFIX .mexmaca64 TARGET arm64-apple-macos11 MIN_OS 11.0)
  add_mac_plugin(${plugin} ARCH x86_64 SUFFIX .mexmaci64 TARGET x86_64-apple-macos10.15
    MIN_OS 10.15)
endforeach()

# The macOS deliverables: <dist>/k__vfir.mexmaca64 and <dist>/k__rsum.mexmaca64
# for Apple silicon (arm64), <dist>/k__vfir.mexmaci64 and <dist>/k__rsum.mexmaci64
# for Intel Macs (x86_64), one architecture per file.  Built here with
# Debian's clang 14 and lld 14's Mach-O linker, with no Apple SDK: the few
# standard headers the sources include are the compiler's own (its resource
# folder: <stdint.h>, <stddef.h>, <float.h>, <immintrin.h>, <arm_neon.h>)
# and our C++ wrappers of them in macos/include; the host's libraries are
# the text-based stubs packaging/libmx.tbd and packaging/libmex.tbd.
#
# Sources: each gateway with the kernel sources of the builds where the
# compiler's target picks the platform (KernelSources.cmake's *_BY_COMPILER
# lists, kernels/platform/by_compiler): x86_64 with its SSE2 and AVX2 paths
# and the call-time processor check for the Intel flavour, and for arm64
# whatever choice.hpp gives that target.
#
# Code generation: as on Linux, every product and sum rounded to double as
# written (no contraction, no fast-math), and nothing of the C or C++
# run-time (freestanding: no library call is assumed or generated; no
# exceptions, RTTI or stack protector).  Unwind tables stay on: the host's
# error call ends a call by unwinding through the plug-in's frames, which on
# macOS reads each function's compact unwind entry (__unwind_info).
#
# Packaging: an MH_BUNDLE exporting only _mexFunction
# (packaging/macos.exports), importing by two-level namespace from
# @rpath/libmx.dylib and @rpath/libmex.dylib, and dyld_stub_binder from
# /usr/lib/libSystem.B.dylib because lld 14 writes lazy-binding stubs and
# requires it (packaging/libSystem.tbd); no LC_RPATH (the host supplies the
# run path), no initialisers.  Compact unwind entries cover every function:
# lld 14 ends the table too early when it folds the last functions' entries
# into one, which cmake/unwind_sentinel.py corrects after the link.  LC_BUILD_VERSION: macOS 11.0 for arm64, 10.15
# for x86_64.  lld 14 has no option to drop local symbols (its -x is not
# implemented), so llvm-strip -x removes them from the linked file; it
# rewrites the linker's ad hoc signature (linker-signed, SHA-256 page
# hashes, the file's name as identifier) over the stripped file.  Nothing
# of the build's folders goes into the files, and the UUID is a hash of the
# contents, so a rebuild gives the same bytes.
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
# The system's interpreter, as the tests take it (a per-user one earlier on
# PATH would then be taken by the tests too); the build's own script needs
# nothing but the standard library.
if(EXISTS /usr/bin/python3 AND NOT Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${MACOS_CLANGXX} -print-resource-dir
  OUTPUT_VARIABLE MACOS_CLANG_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

set(MACOS_COMPILE_OPTIONS
  -std=c++17 -O2 -ffp-contract=off -fno-fast-math -ffreestanding -fno-exceptions -fno-rtti
  -funwind-tables -fasynchronous-unwind-tables -fno-stack-protector
  -nostdinc -nostdinc++ -isystem ${PROJECT_SOURCE_DIR}/macos/include
  -isystem ${MACOS_CLANG_RESOURCE_DIR}/include
  -I${PROJECT_SOURCE_DIR}/kernels -I${PROJECT_SOURCE_DIR}/kernels/platform/by_compiler
  -I${PROJECT_SOURCE_DIR}/plugins
  -Wall -Wextra -Wconversion -Wno-sign-conversion -Werror=unused-command-line-argument)
set(MACOS_LINK_INPUTS ${MACOS_PACKAGING_DIR}/libmx.tbd ${MACOS_PACKAGING_DIR}/libmex.tbd
  ${MACOS_PACKAGING_DIR}/libSystem.tbd)

# add_mac_plugin(<name> ARCH <arm64|x86_64> SUFFIX <suffix> TARGET <triple>
#                MIN_OS <version> SOURCES <kernel source>...)
# <dist>/<name><suffix> from plugins/<name>.cpp and the kernel sources
# (relative to the project root); its target <name>_<arch>_macos.
function(add_mac_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 P "" "ARCH;SUFFIX;TARGET;MIN_OS" "SOURCES")
  set(work "${CMAKE_BINARY_DIR}/macos/${P_ARCH}/${name}")
  set(objects "")
  foreach(source plugins/${name}.cpp ${P_SOURCES})
    string(REGEX REPLACE "[/.]" "_" stem "${source}")
    set(object "${work}/${stem}.o")
    add_custom_command(OUTPUT "${object}"
      COMMAND ${MACOS_CLANGXX} --target=${P_TARGET} ${MACOS_COMPILE_OPTIONS}
        -MD -MF "${object}.d" -c "${PROJECT_SOURCE_DIR}/${source}" -o "${object}"
      DEPENDS "${PROJECT_SOURCE_DIR}/${source}"
      DEPFILE "${object}.d"
      COMMENT "macOS ${P_ARCH}: compiling ${source} for ${name}" VERBATIM)
    list(APPEND objects "${object}")
  endforeach()
  set(linked "${work}/${name}${P_SUFFIX}")
  set(output "${PLUGINS_DIST_DIR}/${name}${P_SUFFIX}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${MACOS_LD64} -arch ${P_ARCH} -bundle
      -platform_version macos ${P_MIN_OS} ${P_MIN_OS}
      -exported_symbols_list ${MACOS_PACKAGING_DIR}/macos.exports
      -adhoc_codesign -o "${linked}" ${objects} ${MACOS_LINK_INPUTS}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unwind_sentinel.py "${linked}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PLUGINS_DIST_DIR}"
    COMMAND ${MACOS_STRIP} -x -o "${output}" "${linked}"
    DEPENDS ${objects} ${MACOS_LINK_INPUTS} ${MACOS_PACKAGING_DIR}/macos.exports
      ${PROJECT_SOURCE_DIR}/cmake/unwind_sentinel.py
    COMMENT "macOS ${P_ARCH}: linking ${name}${P_SUFFIX}" VERBATIM)
  add_custom_target(${name}_${P_ARCH}_macos ALL DEPENDS "${output}")
endfunction()

foreach(plugin k__vfir k__rsum)
  string(TOUPPER ${plugin} upper)
  string(REPLACE "K__" "" kernel ${upper})
  add_mac_plugin(${plugin} ARCH arm64 SUFFIX .mexmaca64 TARGET arm64-apple-macos11
    MIN_OS 11.0 SOURCES ${${kernel}_BY_COMPILER_SOURCES})
  add_mac_plugin(${plugin} ARCH x86_64 SUFFIX .mexmaci64 TARGET x86_64-apple-macos10.15
    MIN_OS 10.15 SOURCES ${${kernel}_BY_COMPILER_SOURCES})
endforeach()

# add_windows_build(<name> TRIPLET <triplet> OPTION <option> PACKAGES <text>
#                   TOOLS <tool>... BYPRODUCTS <file>...)
#
# One Windows cross build, driven from this build: the project in <name>/,
# configured with cmake/toolchain-<triplet>.cmake in <build>/<name> and
# built as a step of this build.  It runs on every build and lets its own
# build tree decide what is out of date.
#
# Each <triplet>-<tool> is looked up first (the win32 thread model's
# compiler before the default one); when one is missing, configuration stops
# and names the packages to install and <option> to turn the build off.
# Sets <NAME>_BINARY_DIR and <NAME>_<TOOL> (WIN64_OBJDUMP, say; g++ gives
# <NAME>_GXX) in the caller's scope.
include(ExternalProject)

function(add_windows_build name)
  cmake_parse_arguments(PARSE_ARGV 1 W "" "TRIPLET;OPTION;PACKAGES" "TOOLS;BYPRODUCTS")
  string(TOUPPER "${name}" prefix)
  set(missing "")
  foreach(tool IN LISTS W_TOOLS)
    string(TOUPPER "${tool}" variable)
    string(REPLACE "+" "X" variable "${variable}")
    find_program(${prefix}_${variable} NAMES ${W_TRIPLET}-${tool}-win32 ${W_TRIPLET}-${tool})
    if(NOT ${prefix}_${variable})
      list(APPEND missing ${W_TRIPLET}-${tool})
    endif()
    set(${prefix}_${variable} "${${prefix}_${variable}}" PARENT_SCOPE)
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR
      "${W_OPTION} is ON, but the ${W_TRIPLET} mingw-w64 cross toolchain is not complete: "
      "${missing} not found.  Install it with 'scripts/setup.sh all' (Debian packages "
      "${W_PACKAGES}), or configure with -D${W_OPTION}=OFF.")
  endif()

  set(binary_dir "${CMAKE_BINARY_DIR}/${name}")
  ExternalProject_Add(${name}_plugins
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/${name}"
    BINARY_DIR "${binary_dir}"
    CMAKE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-${W_TRIPLET}.cmake"
      -DCMAKE_BUILD_TYPE=Release
      "-DPLUGINS_DIST_DIR=${PLUGINS_DIST_DIR}"
      "-DPLUGINS_BUILD_TESTS=${PLUGINS_BUILD_TESTS}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${W_BYPRODUCTS})
  set(${prefix}_BINARY_DIR "${binary_dir}" PARENT_SCOPE)
endfunction()

# The 32-bit Windows deliverables, <dist>/k__vfir.dll and <dist>/k__rsum.dll,
# and the Windows test host matlab.exe: the cross build in win32/, configured
# with the mingw-w64 toolchain and built as a step of this build.  It runs on
# every build and lets its own build tree decide what is out of date.
include(ExternalProject)

find_program(MINGW_CXX NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
find_program(MINGW_WINDRES i686-w64-mingw32-windres)
find_program(MINGW_DLLTOOL i686-w64-mingw32-dlltool)
find_program(MINGW_OBJDUMP i686-w64-mingw32-objdump)
if(NOT MINGW_CXX OR NOT MINGW_WINDRES OR NOT MINGW_DLLTOOL OR NOT MINGW_OBJDUMP)
  message(FATAL_ERROR
    "PLUGINS_BUILD_WIN32 is ON, but the i686 mingw-w64 cross toolchain "
    "(i686-w64-mingw32-g++, -windres, -dlltool, -objdump) was not found.  Install it with "
    "'scripts/setup.sh all' (Debian packages g++-mingw-w64-i686 and "
    "binutils-mingw-w64-i686), or configure with -DPLUGINS_BUILD_WIN32=OFF.")
endif()

set(WIN32_BINARY_DIR "${CMAKE_BINARY_DIR}/win32")
set(WIN32_TEST_HOST "${WIN32_BINARY_DIR}/matlab.exe")
ExternalProject_Add(win32_plugins
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/win32"
  BINARY_DIR "${WIN32_BINARY_DIR}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-i686-w64-mingw32.cmake"
    -DCMAKE_BUILD_TYPE=Release
    "-DPLUGINS_DIST_DIR=${PLUGINS_DIST_DIR}"
    "-DPLUGINS_BUILD_TESTS=${PLUGINS_BUILD_TESTS}"
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${PLUGINS_DIST_DIR}/k__vfir.dll" "${PLUGINS_DIST_DIR}/k__rsum.dll"
    "${WIN32_TEST_HOST}")

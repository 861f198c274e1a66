# Cross compilation for Linux on a cross platform of the build description
# (build_description.mk), with GCC or with clang: CROSS_PLATFORM names the
# platform, CROSS_COMPILER is gcc or clang.  The facts of the platform's line
# give the target, the compilers and the sysroot (searched for libraries and
# headers only); clang takes the headers, libraries and linker of the GCC
# cross toolchain.
#   cmake -S tests/cross -B build-cross -DCMAKE_TOOLCHAIN_FILE=cmake/CrossToolchain.cmake \
#     -DCROSS_PLATFORM=aarch64 -DCROSS_COMPILER=gcc
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
# CMake's test compilations read this file again, with these two.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_PLATFORM CROSS_COMPILER)
if(NOT CROSS_PLATFORM IN_LIST BUILD_DESCRIPTION_CROSS_PLATFORMS)
  message(FATAL_ERROR "CROSS_PLATFORM is ${CROSS_PLATFORM}; the cross platforms of "
    "${BUILD_DESCRIPTION_FILE} are ${BUILD_DESCRIPTION_CROSS_PLATFORMS}")
endif()
build_description_fact(cross_triple ${CROSS_PLATFORM} triple)
build_description_fact(cross_sysroot ${CROSS_PLATFORM} sysroot)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PLATFORM})
set(CMAKE_FIND_ROOT_PATH ${cross_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
if(CROSS_COMPILER STREQUAL "gcc")
  build_description_fact(cross_cxx ${CROSS_PLATFORM} gcc)
  string(REGEX REPLACE "g\\+\\+$" "gcc" cross_c "${cross_cxx}")
elseif(CROSS_COMPILER STREQUAL "clang")
  build_description_fact(cross_cxx ${CROSS_PLATFORM} clang)
  string(REGEX REPLACE "\\+\\+" "" cross_c "${cross_cxx}")
  set(CMAKE_C_COMPILER_TARGET ${cross_triple})
  set(CMAKE_CXX_COMPILER_TARGET ${cross_triple})
else()
  message(FATAL_ERROR "CROSS_COMPILER is ${CROSS_COMPILER}, not gcc or clang")
endif()
find_program(CMAKE_C_COMPILER NAMES ${cross_c} REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${cross_cxx} REQUIRED)

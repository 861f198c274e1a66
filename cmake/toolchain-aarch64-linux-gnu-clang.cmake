# Cross compilation for aarch64 Linux with clang (--target=aarch64-linux-gnu),
# using the headers, libraries and linker of Debian's GCC cross toolchain
# (packages clang, g++-aarch64-linux-gnu and libc6-dev-arm64-cross).
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
find_program(CMAKE_C_COMPILER NAMES clang clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

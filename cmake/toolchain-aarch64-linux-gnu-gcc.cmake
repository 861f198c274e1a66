# Cross compilation for aarch64 Linux with Debian's GCC cross toolchain
# (packages g++-aarch64-linux-gnu and libc6-dev-arm64-cross).
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
find_program(CMAKE_C_COMPILER NAMES aarch64-linux-gnu-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES aarch64-linux-gnu-g++ REQUIRED)

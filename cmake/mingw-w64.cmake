# The part of the mingw-w64 toolchain files (toolchain-<triplet>.cmake) that
# is the same for every target: each sets CMAKE_SYSTEM_PROCESSOR and
# MINGW_PREFIX, then includes this.  Debian's packages
# g++-mingw-w64-<arch> and binutils-mingw-w64-<arch> provide the tools.
set(CMAKE_SYSTEM_NAME Windows)

# The win32 thread model: nothing in these builds needs winpthreads.
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_PREFIX}-g++-win32 ${MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_PREFIX}-windres REQUIRED)
find_program(MINGW_DLLTOOL NAMES ${MINGW_PREFIX}-dlltool REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

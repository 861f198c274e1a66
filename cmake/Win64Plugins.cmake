# The 64-bit Windows deliverables, <dist>/k__vfir.mexw64 and
# <dist>/k__rsum.mexw64, and their test host with the stand-in libmx.dll and
# libmex.dll: the cross build in win64/.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsBuild.cmake)

add_windows_build(win64 TRIPLET x86_64-w64-mingw32 OPTION PLUGINS_BUILD_WIN64
  PACKAGES "g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64"
  TOOLS g++ dlltool objdump
  BYPRODUCTS "${PLUGINS_DIST_DIR}/k__vfir.mexw64" "${PLUGINS_DIST_DIR}/k__rsum.mexw64"
    "${CMAKE_BINARY_DIR}/win64/mexw64_host.exe" "${CMAKE_BINARY_DIR}/win64/plugin_calls.exe")
set(WIN64_TEST_HOST "${WIN64_BINARY_DIR}/mexw64_host.exe")

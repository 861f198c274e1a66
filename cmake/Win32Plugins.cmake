# The 32-bit Windows deliverables, <dist>/k__vfir.dll and <dist>/k__rsum.dll,
# and the Windows test host matlab.exe: the cross build in win32/.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsBuild.cmake)

add_windows_build(win32 TRIPLET i686-w64-mingw32 OPTION PLUGINS_BUILD_WIN32
  PACKAGES "g++-mingw-w64-i686 and binutils-mingw-w64-i686"
  TOOLS g++ windres dlltool objdump
  BYPRODUCTS "${PLUGINS_DIST_DIR}/k__vfir.dll" "${PLUGINS_DIST_DIR}/k__rsum.dll"
    "${CMAKE_BINARY_DIR}/win32/matlab.exe")
set(WIN32_TEST_HOST "${WIN32_BINARY_DIR}/matlab.exe")

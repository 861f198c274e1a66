# The 32-bit Windows plug-ins: the packaging of each DLL, read from the built
# file, and the Windows test host (matlab.exe, tests/win32/) run under Wine.
if(NOT PLUGINS_BUILD_WIN32)
  return()
endif()

add_test(NAME packaging_k__vfir_dll COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/pe_packaging_check.py --objdump ${WIN32_OBJDUMP}
  ${PLUGINS_DIST_DIR}/k__vfir.dll ${VFIR_HOST_FUNCTIONS})
add_test(NAME packaging_k__rsum_dll COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/pe_packaging_check.py --objdump ${WIN32_OBJDUMP}
  ${PLUGINS_DIST_DIR}/k__rsum.dll ${RSUM_HOST_FUNCTIONS})

# Wine keeps its prefix in the build tree; the first run creates it, which
# takes a while.  No Mono or Gecko: nothing here needs them.  Tests on one
# prefix share its wineserver and registry, so they lock it by its path.
find_program(WINE_PROGRAM NAMES wine wine-stable)
if(WINE_PROGRAM)
  set(WIN32_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  # Wine keeps its server's socket folder under TMPDIR: in the build tree, not /tmp.
  file(MAKE_DIRECTORY ${WIN32_WINEPREFIX}-tmp)
  add_test(NAME win32_host_under_wine
    COMMAND ${WINE_PROGRAM} ${WIN32_TEST_HOST} ${PLUGINS_DIST_DIR})
  set_tests_properties(win32_host_under_wine PROPERTIES
    ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${WIN32_WINEPREFIX};TMPDIR=${WIN32_WINEPREFIX}-tmp;WINEDLLOVERRIDES=mscoree,mshtml=d"
    RESOURCE_LOCK ${WIN32_WINEPREFIX}
    TIMEOUT 600)
else()
  message(WARNING "wine not found: the Windows test host is not run")
endif()

# The 64-bit Windows plug-ins: the packaging of each .mexw64, read from the
# built file; the 64-bit Windows test host (tests/win64/) under Wine; and the
# same bits from the .mexw64 and the .mexa64 files on the same calls.
if(NOT PLUGINS_BUILD_WIN64)
  return()
endif()

add_test(NAME packaging_k__vfir_mexw64 COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/pe_packaging_check.py --platform win64 --objdump ${WIN64_OBJDUMP}
  ${PLUGINS_DIST_DIR}/k__vfir.mexw64 ${VFIR_HOST_FUNCTIONS})
add_test(NAME packaging_k__rsum_mexw64 COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/pe_packaging_check.py --platform win64 --objdump ${WIN64_OBJDUMP}
  ${PLUGINS_DIST_DIR}/k__rsum.mexw64 ${RSUM_HOST_FUNCTIONS})

# A 64-bit Wine prefix of its own in the build tree (Debian's wine64); the
# first run creates it, which takes a while.  Tests on one prefix lock it by
# its path (tests/win32.cmake).  The host writes a digest of every call,
# which the Linux gateway tests then compare with their own.
find_program(WINE_PROGRAM NAMES wine wine-stable)
if(WINE_PROGRAM)
  set(MEXW64_DIGESTS ${CMAKE_BINARY_DIR}/win64/mexw64_digests.txt)
  set(WIN64_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix64)
  # Wine keeps its server's socket folder under TMPDIR: in the build tree, not /tmp.
  file(MAKE_DIRECTORY ${WIN64_WINEPREFIX}-tmp)
  add_test(NAME win64_host_under_wine
    COMMAND ${WINE_PROGRAM} ${WIN64_TEST_HOST} ${PLUGINS_DIST_DIR} ${MEXW64_DIGESTS})
  set_tests_properties(win64_host_under_wine PROPERTIES
    ENVIRONMENT "WINEDEBUG=-all;WINEARCH=win64;WINEPREFIX=${WIN64_WINEPREFIX};TMPDIR=${WIN64_WINEPREFIX}-tmp;WINEDLLOVERRIDES=mscoree,mshtml=d"
    RESOURCE_LOCK ${WIN64_WINEPREFIX}
    FIXTURES_SETUP mexw64_digests
    TIMEOUT 600)
  add_same_bits_test(mexw64_same_bits_as_mexa64 ${MEXW64_DIGESTS} negative mexw64_digests)
else()
  message(WARNING "wine not found: the 64-bit Windows test host is not run")
  add_skipped_test(mexw64_same_bits_as_mexa64 "wine not found")
endif()

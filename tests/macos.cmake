# The macOS plug-ins: the packaging of each file, read from the built file.
if(NOT PLUGINS_BUILD_MACOS)
  return()
endif()

foreach(flavour arm64:mexmaca64 x86_64:mexmaci64)
  string(REPLACE ":" ";" flavour ${flavour})
  list(GET flavour 0 arch)
  list(GET flavour 1 suffix)
  foreach(plugin k__vfir k__rsum)
    string(TOUPPER ${plugin} upper)
    string(REPLACE "K__" "" kernel ${upper})
    add_test(NAME packaging_${plugin}_${suffix} COMMAND ${Python3_EXECUTABLE}
      ${TESTS_DIR}/macho_packaging_check.py --arch ${arch} --objdump ${MACOS_OBJDUMP}
      ${PLUGINS_DIST_DIR}/${plugin}.${suffix} ${${kernel}_HOST_FUNCTIONS})
  endforeach()
endforeach()

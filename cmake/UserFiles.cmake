# The small functions beside the plug-ins in every folder of deliverables:
# k__vfir_rsum_version.m (the version, from packaging/VERSION) and
# k__vfir_rsum_selftest.m (both plug-ins on known inputs, PASS or FAIL).
set(version_files)
set(selftest_files)
foreach(folder ${PLUGINS_USER_FOLDERS})
  list(APPEND version_files ${folder}/k__vfir_rsum_version.m)
  list(APPEND selftest_files ${folder}/k__vfir_rsum_selftest.m)
endforeach()
set(selftest_source ${PROJECT_SOURCE_DIR}/packaging/k__vfir_rsum_selftest.m)
set(copy_commands)
foreach(file ${selftest_files})
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy ${selftest_source} ${file})
endforeach()
add_custom_command(OUTPUT ${version_files} ${selftest_files}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/k__vfir_rsum_version.m.in
    -DVERSION_FILE=${PROJECT_SOURCE_DIR}/packaging/VERSION "-DOUTPUTS=${version_files}"
    -P ${PROJECT_SOURCE_DIR}/cmake/Contents.cmake
  ${copy_commands}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/k__vfir_rsum_version.m.in ${selftest_source}
    ${PROJECT_SOURCE_DIR}/packaging/VERSION ${PROJECT_SOURCE_DIR}/cmake/Contents.cmake
  COMMENT "Version and self-test functions" VERBATIM)
add_custom_target(user_functions ALL DEPENDS ${version_files} ${selftest_files})

# The function-style wrappers (wrappers/*.m, with the checks they share in
# wrappers/private/), copied beside the plug-ins in <dist>/ and, for the
# Octave flavour, <dist>/octave/.  Every file of the folder ships: the folder
# is the list, which scripts/make_dist.sh and make_octave_package.sh read too.
file(GLOB_RECURSE WRAPPER_FILES RELATIVE ${PROJECT_SOURCE_DIR}/wrappers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/wrappers/*.m)
# The wrappers users call, in the order the folder help lists them.
set(WRAPPER_HELP_TEXTS)
foreach(name vfirfilter runsum vfirstream runsumstream)
  list(APPEND WRAPPER_HELP_TEXTS ${PROJECT_SOURCE_DIR}/wrappers/${name}.m)
endforeach()

set(wrapper_outputs)
foreach(folder ${PLUGINS_USER_FOLDERS})
  foreach(file ${WRAPPER_FILES})
    add_custom_command(OUTPUT ${folder}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/wrappers/${file} ${folder}/${file}
      DEPENDS ${PROJECT_SOURCE_DIR}/wrappers/${file}
      COMMENT "Wrapper ${file}" VERBATIM)
    list(APPEND wrapper_outputs ${folder}/${file})
  endforeach()
endforeach()
add_custom_target(wrappers ALL DEPENDS ${wrapper_outputs})

# The compile commands every route really runs, against the build
# description and the documented outcome (-O2, -ffp-contract=off, no
# fast-math): the CMake builds' as Ninja runs them, the Octave package
# Makefile's and build_with_mex.m's as the host's mkoctfile would run them
# (tests/build_description/real_commands.sh).
add_test(NAME route_commands_cmake
  COMMAND ${TESTS_DIR}/build_description/real_commands.sh cmake ${PROJECT_SOURCE_DIR}
    ${CMAKE_BINARY_DIR})
# A build tree of another generator, whose commands are not read, skips.
set_tests_properties(route_commands_cmake PROPERTIES SKIP_RETURN_CODE 77)
find_program(MKOCTFILE mkoctfile)
if(OCTAVE_CLI AND MKOCTFILE)
  foreach(route package mex)
    add_test(NAME route_commands_${route}
      COMMAND ${TESTS_DIR}/build_description/real_commands.sh ${route} ${PROJECT_SOURCE_DIR})
    set_tests_properties(route_commands_${route} PROPERTIES LABELS other_hosts)
  endforeach()
else()
  message(WARNING "octave-cli or mkoctfile not found (Debian octave, octave-dev): the Octave "
    "routes' compile commands are not checked")
endif()

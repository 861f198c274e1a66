# The compile commands every route really runs, against the build
# description and the documented outcome (-O2, -ffp-contract=off, no
# fast-math): the CMake builds' as Ninja runs them, the Octave package
# Makefile's as the host's mkoctfile would run them
# (tests/build_description/real_commands.sh; build_with_mex.m's are checked
# by mex_script_in_octave, tests/other_hosts.cmake).
add_test(NAME route_commands_cmake
  COMMAND ${TESTS_DIR}/build_description/real_commands.sh cmake ${PROJECT_SOURCE_DIR}
    ${CMAKE_BINARY_DIR})
# A build tree of another generator, whose commands are not read, skips.
set_tests_properties(route_commands_cmake PROPERTIES SKIP_RETURN_CODE 77)
find_program(MKOCTFILE mkoctfile)
if(OCTAVE_CLI AND MKOCTFILE)
  add_test(NAME route_commands_package
    COMMAND ${TESTS_DIR}/build_description/real_commands.sh package ${PROJECT_SOURCE_DIR})
  set_tests_properties(route_commands_package PROPERTIES LABELS other_hosts)
else()
  message(WARNING "octave-cli or mkoctfile not found (Debian octave, octave-dev): the Octave "
    "package's compile commands are not checked")
endif()

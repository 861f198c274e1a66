# The users' side: building against another installation's host libraries,
# the distribution archive, and the documented messages.

if(OCTAVE_CLI)
  # -DMATLAB_ROOT, tried on a made-up installation in a build of its own.
  add_test(NAME real_host_link COMMAND ${TESTS_DIR}/real_host_link_test.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER} ${Python3_EXECUTABLE} ${CMAKE_BINARY_DIR}/standin)
  set_tests_properties(real_host_link PROPERTIES LABELS distribution)
endif()

# The users' side: the distribution archive, building against another
# installation's host libraries, and the documented messages.

if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  # The archive, unpacked and run.  When this build makes the Windows
  # plug-ins the archive must hold them.
  if(PLUGINS_BUILD_WIN32)
    set(DIST_WINDOWS required)
  else()
    set(DIST_WINDOWS optional)
  endif()
  add_test(NAME distribution_archive COMMAND ${TESTS_DIR}/distribution_test.sh
    ${PROJECT_SOURCE_DIR} ${PLUGINS_DIST_DIR} ${DIST_WINDOWS} ${CMAKE_BINARY_DIR}/standin)
  set_tests_properties(distribution_archive PROPERTIES LABELS distribution)
endif()

if(OCTAVE_CLI)
  # -DMATLAB_ROOT, tried on a made-up installation in a build of its own.
  add_test(NAME real_host_link COMMAND ${TESTS_DIR}/real_host_link_test.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER} ${Python3_EXECUTABLE} ${CMAKE_BINARY_DIR}/standin)
  set_tests_properties(real_host_link PROPERTIES LABELS distribution)
endif()

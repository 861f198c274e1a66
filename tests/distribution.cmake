# The users' side: the distribution archive, building against another
# installation's host libraries, and the documented messages.

if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  # The archive, unpacked and run.  When this build makes the Windows or
  # macOS plug-ins of a platform the archive must hold them.
  foreach(platform WIN32 WIN64 MACOS)
    if(PLUGINS_BUILD_${platform})
      set(DIST_${platform} required)
    else()
      set(DIST_${platform} optional)
    endif()
  endforeach()
  add_test(NAME distribution_archive COMMAND ${CMAKE_COMMAND} -E env PYTHON=${Python3_EXECUTABLE}
    ${TESTS_DIR}/distribution_test.sh
    ${PROJECT_SOURCE_DIR} ${PLUGINS_DIST_DIR} ${DIST_WIN32} ${CMAKE_BINARY_DIR}/standin
    ${DIST_WIN64} ${DIST_MACOS})
  set_tests_properties(distribution_archive PROPERTIES LABELS distribution)
endif()

if(OCTAVE_CLI)
  # -DMATLAB_ROOT, tried on a made-up installation in a build of its own.
  add_test(NAME real_host_link COMMAND ${TESTS_DIR}/real_host_link_test.sh
    ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER} ${Python3_EXECUTABLE} ${CMAKE_BINARY_DIR}/standin)
  set_tests_properties(real_host_link PROPERTIES LABELS distribution)
endif()

# Every link of the guide and of the pages in docs/ resolves in the sources
# (the archive's copies: distribution_archive).
add_test(NAME document_links COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/document_links.py ${PROJECT_SOURCE_DIR} README.md docs bench/RESULTS.md)
set_tests_properties(document_links PROPERTIES LABELS distribution)
# The link check itself, on small pages that must pass or fail.
add_test(NAME document_links_cases COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/document_links_cases.py)
set_tests_properties(document_links_cases PROPERTIES LABELS distribution)

# Every message of the gateways, quoted word for word in the help texts and
# the page of error messages.
add_test(NAME messages_documented COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/messages_documented.py ${PROJECT_SOURCE_DIR})
set_tests_properties(messages_documented PROPERTIES LABELS distribution)

# The shipped .m files in syntax both hosts read.
add_test(NAME matlab_syntax COMMAND ${Python3_EXECUTABLE}
  ${TESTS_DIR}/matlab_syntax_check.py ${PROJECT_SOURCE_DIR})
set_tests_properties(matlab_syntax PROPERTIES LABELS distribution)

# The README's figures still draw (into the build tree, not over docs/), the
# cost figure from a small sample of a benchmark result.
find_program(GNUPLOT gnuplot)
if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE AND GNUPLOT)
  add_test(NAME readme_figure COMMAND ${CMAKE_COMMAND} -E env DIST=${PLUGINS_DIST_DIR}
    BENCH_JSON=${TESTS_DIR}/data/kernel_bench_sample.json
    ${PROJECT_SOURCE_DIR}/scripts/make_figure.sh ${CMAKE_CURRENT_BINARY_DIR}/figure.png)
  set_tests_properties(readme_figure PROPERTIES LABELS distribution)
endif()

# A second build of the same sources, in another folder (as another user when
# ctest runs as root), must give the same bytes for everything packed.  It
# makes the deliverables this build makes (every PLUGINS_BUILD_* option as
# here, against the same host libraries), but no tests or benchmarks.
if(PLUGINS_BUILD_OCTAVE)
  set(rebuild_options -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
  get_cmake_property(cache_variables CACHE_VARIABLES)
  foreach(option IN LISTS cache_variables)
    if(option MATCHES "^PLUGINS_BUILD_"
       OR (option MATCHES "^MATLAB_(ROOT|LIBRARY_DIR)$" AND ${option}))
      list(APPEND rebuild_options "-D${option}=${${option}}")
    endif()
  endforeach()
  list(APPEND rebuild_options -DPLUGINS_BUILD_TESTS=OFF -DPLUGINS_BUILD_BENCHMARKS=OFF)
  add_test(NAME rebuild_identical COMMAND ${TESTS_DIR}/rebuild_test.sh ${PROJECT_SOURCE_DIR}
    ${PLUGINS_DIST_DIR} ${rebuild_options})
  # The second build compiles on every processor it finds.
  set_tests_properties(rebuild_identical PROPERTIES LABELS distribution TIMEOUT 600
    PROCESSORS 4)
endif()

# Building from source for other hosts: the host's own mex command
# (build_with_mex.m, tried in Octave), the Octave package, the portable
# kernels natively and on ARM64 under emulation, and many signals at once
# on the host's parallel workers.

if(OCTAVE_CLI)
  find_program(MKOCTFILE mkoctfile)
  if(MKOCTFILE)
    add_test(NAME mex_script_in_octave COMMAND ${TESTS_DIR}/octave/mex_script_test.sh
      ${PROJECT_SOURCE_DIR})
    # The package, made from the sources and installed into a fresh prefix.
    add_test(NAME octave_package COMMAND ${TESTS_DIR}/octave/package_test.sh
      ${PROJECT_SOURCE_DIR})
    set_tests_properties(mex_script_in_octave octave_package PROPERTIES LABELS other_hosts)
  else()
    message(WARNING "mkoctfile not found (Debian octave-dev): the mex script and the Octave "
      "package are not tested")
  endif()
endif()

# Many signals at once on the parallel package's workers, against a loop.
if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  execute_process(COMMAND ${OCTAVE_CLI} --norc --no-history --quiet --eval "pkg load parallel"
    RESULT_VARIABLE no_parallel OUTPUT_QUIET ERROR_QUIET)
  if(no_parallel)
    message(WARNING "Octave's parallel package (Debian octave-parallel) not found: the "
      "parallel workers are not tested")
  else()
    add_test(NAME octave_parallel_workers COMMAND ${TESTS_DIR}/octave/run_in_octave.sh octave
      ${PLUGINS_DIST_DIR} ${TESTS_DIR}/octave/test_parallel.m)
    set_tests_properties(octave_parallel_workers PROPERTIES LABELS other_hosts)
  endif()
endif()

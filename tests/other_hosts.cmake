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

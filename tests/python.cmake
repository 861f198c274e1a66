# The Python package's tests (python/tests/), with /usr/bin/python3 on the
# wheel the build unpacked into the build tree (PYTHON_PACKAGE_SITE), each
# in a temporary folder of its own (tests/run_pytest.sh).  A test file whose
# comparisons could not run here ends with SKIP_RETURN_CODE.
if(NOT PLUGINS_BUILD_PYTHON)
  return()
endif()
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest, hypothesis"
  RESULT_VARIABLE pytest_missing OUTPUT_QUIET ERROR_QUIET)
if(pytest_missing)
  message(WARNING "${Python3_EXECUTABLE} lacks pytest or hypothesis: the Python tests "
    "are not run (scripts/setup.sh installs them)")
  return()
endif()

set(python_tests_dir ${PROJECT_SOURCE_DIR}/python/tests)
set(python_test_runner ${TESTS_DIR}/run_pytest.sh ${Python3_EXECUTABLE}
  ${PYTHON_PACKAGE_SITE} ${PLUGINS_DIST_DIR})
foreach(name reference streams refusals threads memory docs dask)
  add_test(NAME python_${name} COMMAND ${python_test_runner} ${python_tests_dir}/test_${name}.py)
  set_tests_properties(python_${name} PROPERTIES LABELS python SKIP_RETURN_CODE 77)
endforeach()
# The dask tests start a cluster of two worker processes.
set_tests_properties(python_dask PROPERTIES PROCESSORS 3)
# The same calls through the Octave wrappers in dist/octave, which must
# agree: those the wrappers have given since before the package, and those
# of the definitions the wrappers and the package share.
if(OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  foreach(group wrappers definitions)
    add_test(NAME python_octave_${group} COMMAND ${python_test_runner}
      ${python_tests_dir}/test_octave.py -m ${group})
    set_tests_properties(python_octave_${group} PROPERTIES LABELS python SKIP_RETURN_CODE 77)
  endforeach()
endif()
# pip install --no-build-isolation ./python in a copy of the checkout, and
# python3 -m build (a source distribution, then the wheel from it); and
# scripts/build_wheel.sh again after a module left the sources.
add_test(NAME python_pip_install COMMAND ${TESTS_DIR}/python_install_test.sh
  ${PROJECT_SOURCE_DIR} ${Python3_EXECUTABLE})
set_tests_properties(python_pip_install PROPERTIES LABELS python)

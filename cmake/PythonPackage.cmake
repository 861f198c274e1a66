# The Python package (python/): its wheel in the deliverables' folder, built
# by scripts/build_wheel.sh from a staged copy of the sources in the build
# tree, and unpacked into PYTHON_PACKAGE_SITE for the tests, with the
# interpreter the top-level CMakeLists.txt chose (Python3_EXECUTABLE), whose
# modules (NumPy, setuptools, wheel, build) the build needs.
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "No Python 3 interpreter: the Python package is not built")
  set(PLUGINS_BUILD_PYTHON OFF)
  return()
endif()
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy, setuptools, wheel, build"
  RESULT_VARIABLE python_modules_missing OUTPUT_QUIET ERROR_QUIET)
if(python_modules_missing)
  message(WARNING "${Python3_EXECUTABLE} lacks numpy, setuptools, wheel or build: "
    "the Python package is not built (scripts/setup.sh installs them)")
  set(PLUGINS_BUILD_PYTHON OFF)
  return()
endif()

set(PYTHON_PACKAGE_SITE ${CMAKE_BINARY_DIR}/python/site)
# Run on every build: the wheel's time stamp is the last commit's, which
# changes without any source changing; the compiled module is rebuilt only
# when a source or the build description is newer than it (the staged copy
# keeps the sources' times).
add_custom_target(python_wheel ALL
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/build_wheel.sh ${Python3_EXECUTABLE}
    ${CMAKE_BINARY_DIR}/python/stage ${PLUGINS_DIST_DIR} ${PYTHON_PACKAGE_SITE}
  COMMENT "Python wheel vfir_rsum" VERBATIM)

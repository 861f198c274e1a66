# The Python package (python/): its wheel in the deliverables' folder, built
# by scripts/build_wheel.sh from a staged copy of the sources in the build
# tree, and unpacked into PYTHON_PACKAGE_SITE for the tests.  The
# interpreter is the system's, /usr/bin/python3, whose Debian modules
# (NumPy, setuptools, wheel, build) the build needs.
if(EXISTS /usr/bin/python3 AND NOT PYTHON_PACKAGE_INTERPRETER)
  set(PYTHON_PACKAGE_INTERPRETER /usr/bin/python3)
endif()
find_program(PYTHON_PACKAGE_INTERPRETER python3)
execute_process(COMMAND ${PYTHON_PACKAGE_INTERPRETER} -c "import numpy, setuptools, wheel, build"
  RESULT_VARIABLE python_modules_missing OUTPUT_QUIET ERROR_QUIET)
if(python_modules_missing)
  message(WARNING "${PYTHON_PACKAGE_INTERPRETER} lacks numpy, setuptools, wheel or build: "
    "the Python package is not built (scripts/setup.sh installs them)")
  set(PLUGINS_BUILD_PYTHON OFF)
  return()
endif()

set(PYTHON_PACKAGE_SITE ${CMAKE_BINARY_DIR}/python/site)
file(GLOB_RECURSE python_package_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/python/*.py ${PROJECT_SOURCE_DIR}/python/*.pyi
  ${PROJECT_SOURCE_DIR}/python/*.cpp ${PROJECT_SOURCE_DIR}/python/*.hpp
  ${PROJECT_SOURCE_DIR}/python/*.toml ${PROJECT_SOURCE_DIR}/python/*.in
  ${PROJECT_SOURCE_DIR}/python/*.md ${PROJECT_SOURCE_DIR}/python/vfir_rsum/py.typed
  ${PROJECT_SOURCE_DIR}/kernels/*)
list(FILTER python_package_sources EXCLUDE REGEX "/python/(build|tests)/")
set(python_wheel_stamp ${CMAKE_BINARY_DIR}/python/wheel.stamp)
add_custom_command(OUTPUT ${python_wheel_stamp}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/build_wheel.sh ${PYTHON_PACKAGE_INTERPRETER}
    ${CMAKE_BINARY_DIR}/python/stage ${PLUGINS_DIST_DIR} ${PYTHON_PACKAGE_SITE}
  COMMAND ${CMAKE_COMMAND} -E touch ${python_wheel_stamp}
  DEPENDS ${python_package_sources} ${PROJECT_SOURCE_DIR}/build_description.mk
    ${PROJECT_SOURCE_DIR}/packaging/VERSION ${PROJECT_SOURCE_DIR}/scripts/build_wheel.sh
  COMMENT "Python wheel vfir_rsum" VERBATIM)
add_custom_target(python_wheel ALL DEPENDS ${python_wheel_stamp})

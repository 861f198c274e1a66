# Which host libraries the Linux deliverables link against.
#
# By default the stand-ins of cmake/HostStandin.cmake.  With
#   -DMATLAB_ROOT=/path/to/matlab
# the installation's own libmx.so, libmex.so and libmat.so instead, taken from
# <MATLAB_ROOT>/bin/glnxa64 (or from MATLAB_LIBRARY_DIR when that is set).
# Only the libraries change: the gateways are still compiled against our own
# declarations in plugins/mexapi.h, and nothing of the installation is
# included or copied into a deliverable.
#
# The libraries are linked by file name through the search path
# (-l:libmx.so), not by full path, so that NEEDED names libmx.so, libmex.so
# and libmat.so even when a library carries no SONAME of its own.  The
# installation's libraries need further libraries of the same folder;
# -rpath-link lets the linker find those without recording a run path.  The
# link also proves that the installation defines every host function the
# gateway calls.
#
# Sets PLUGIN_HOST_LIBRARIES (for target_link_libraries, in NEEDED order),
# PLUGIN_HOST_LINK_OPTIONS and PLUGIN_HOST_DEPENDS (targets to build first).
set(MATLAB_ROOT "" CACHE PATH
  "Root of a MATLAB installation whose libmx/libmex/libmat the Linux plug-ins link against (empty: the stand-ins)")
set(MATLAB_LIBRARY_DIR "" CACHE PATH
  "Folder holding the installation's libmx.so, libmex.so, libmat.so (default: <MATLAB_ROOT>/bin/glnxa64)")

set(PLUGIN_HOST_LIBRARY_NAMES libmx.so libmex.so libmat.so)

if(MATLAB_ROOT OR MATLAB_LIBRARY_DIR)
  if(MATLAB_LIBRARY_DIR)
    set(host_library_dir "${MATLAB_LIBRARY_DIR}")
  else()
    set(host_library_dir "${MATLAB_ROOT}/bin/glnxa64")
  endif()
  get_filename_component(host_library_dir "${host_library_dir}" ABSOLUTE)
  foreach(lib ${PLUGIN_HOST_LIBRARY_NAMES})
    if(NOT EXISTS "${host_library_dir}/${lib}")
      message(FATAL_ERROR
        "MATLAB_ROOT: ${host_library_dir}/${lib} does not exist.  Point MATLAB_ROOT at the "
        "folder that holds bin/glnxa64/, or MATLAB_LIBRARY_DIR at the folder of the libraries.")
    endif()
  endforeach()
  set(PLUGIN_HOST_LIBRARIES)
  foreach(lib ${PLUGIN_HOST_LIBRARY_NAMES})
    list(APPEND PLUGIN_HOST_LIBRARIES "-l:${lib}")
  endforeach()
  # -z defs: the link fails unless the installation's libraries define every
  # host function the gateway calls, under the plain name it calls.
  set(PLUGIN_HOST_LINK_OPTIONS "-L${host_library_dir}" "-Wl,-rpath-link,${host_library_dir}"
    "-Wl,-z,defs")
  set(PLUGIN_HOST_DEPENDS)
  message(STATUS "Linux plug-ins link against the host libraries in ${host_library_dir}")
else()
  # By file, not by target, so that CMake keeps this order of NEEDED entries.
  set(PLUGIN_HOST_LIBRARIES
    $<TARGET_FILE:standin_mx> $<TARGET_FILE:standin_mex> $<TARGET_FILE:standin_mat>)
  set(PLUGIN_HOST_LINK_OPTIONS)
  set(PLUGIN_HOST_DEPENDS standin_mx standin_mex standin_mat)
endif()

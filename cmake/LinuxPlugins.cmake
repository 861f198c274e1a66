# The 64-bit Linux deliverable of a plug-in, <dist>/<name>.mexa64, and its
# Octave flavour, <dist>/octave/<name>.mex, from its gateway and kernel
# sources on the platform of this compiler's target.
#
# Code generation: the build description's options for this compiler's
# target and platform (build_description.mk: the arithmetic, the language,
# the warnings, and what a deliverable leaves out of the run-time), and no
# others: the linux/ folder, where the plug-ins are made, takes none of the
# build type's flags.  Unwind tables stay (the host's error call may unwind
# through a plug-in).  No PLT, so each host call goes through the GOT.
# Where a build type adds debug information, the source and build folders
# are written as relative paths, so a build in another folder gives the same
# bytes.
#
# Packaging: linked without start files or default libraries, so there are
# no initialisers or finalisers and no C++ run-time dependency; NEEDED lists
# the host's libmx.so, libmex.so and libmat.so, then libc.so.6; no SONAME and
# no run path, so the base version definition takes the file's name; the
# version script exports mexFunction as the default version of node MEX.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
build_description_target(LINUX_TARGET)
build_description_platform(LINUX_PLATFORM ${LINUX_TARGET})
set(LINUX_PACKAGING_OPTIONS -fno-plt
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
# PLUGIN_COMPILE_OPTIONS: all of them, for the other builds that compile as
# the plug-ins do (the benchmarks' empty plug-in, the portable kernel tests).
build_description_options(PLUGIN_COMPILE_OPTIONS ${LINUX_PLATFORM} ${LINUX_TARGET} DELIVERABLE)
list(APPEND PLUGIN_COMPILE_OPTIONS ${LINUX_PACKAGING_OPTIONS})

set(LINUX_VERSION_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/linux64.map")

# Both kernels alone (the sources of LINUX_KERNEL_SOURCES, the include
# folders of LINUX_KERNEL_INCLUDES), for the tests and benchmarks that call
# them directly and the builds that compile them with other options (the
# sanitizers).
build_description_sources(LINUX_KERNEL_SOURCES ${LINUX_PLATFORM} k__vfir k__rsum KERNELS)
build_description_includes(LINUX_KERNEL_INCLUDES ${LINUX_PLATFORM} KERNELS)
# The test and benchmark builds of the kernels add what those force beside
# the public entry's paths (the avx2Loads blocks) and the hooks their tests
# use; no deliverable has them.
set(KERNEL_TEST_DEFINITIONS KERNELS_TEST_BUILD)
# The platform's own folder, for the tests of what only it has.
set(PLATFORM_DIR "${BUILD_DESCRIPTION_ROOT}/kernels/platform/${LINUX_PLATFORM}")

# add_linux_plugin(<name>), in the linux/ folder: <dist>/<name>.mexa64 and
# <dist>/octave/<name>.mex from the plug-in's sources on this platform.
function(add_linux_plugin name)
  build_description_sources(sources ${LINUX_PLATFORM} ${name})

  # Kernel and gateway compiled once, linked into both flavours.
  add_library(${name}_objects OBJECT ${sources})
  build_description_compile(${name}_objects ${LINUX_PLATFORM} ${LINUX_TARGET} DELIVERABLE)
  target_compile_options(${name}_objects PRIVATE ${LINUX_PACKAGING_OPTIONS})
  set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)

  set(link_options -nostartfiles -nodefaultlibs -Wl,--no-as-needed
    -Wl,--version-script=${LINUX_VERSION_SCRIPT} -Wl,-z,noexecstack -Wl,-z,now
    -Wl,-z,relro -Wl,--no-undefined-version)

  add_library(${name} MODULE $<TARGET_OBJECTS:${name}_objects>)
  # The host libraries first (cmake/RealHost.cmake: the stand-ins, or a real
  # installation's), then the C library.
  target_link_libraries(${name} PRIVATE ${PLUGIN_HOST_LIBRARIES} c)
  if(PLUGIN_HOST_DEPENDS)
    add_dependencies(${name} ${PLUGIN_HOST_DEPENDS})
  endif()
  target_link_options(${name} PRIVATE ${link_options} ${PLUGIN_HOST_LINK_OPTIONS})
  # The help text is copied after each link; naming it as a link dependency
  # relinks (and so copies it again) when only the help text has changed.
  set(help_text ${PROJECT_SOURCE_DIR}/plugins/${name}.m)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".mexa64" NO_SONAME ON SKIP_BUILD_RPATH ON
    LINK_DEPENDS "${LINUX_VERSION_SCRIPT};${help_text}"
    LIBRARY_OUTPUT_DIRECTORY "${PLUGINS_DIST_DIR}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      ${help_text} ${PLUGINS_DIST_DIR}/${name}.m)

  if(PLUGINS_BUILD_OCTAVE)
    # Octave resolves the host functions itself: no stand-in libraries.
    add_library(${name}_octave MODULE $<TARGET_OBJECTS:${name}_objects>)
    target_link_libraries(${name}_octave PRIVATE c)
    target_link_options(${name}_octave PRIVATE ${link_options})
    set_target_properties(${name}_octave PROPERTIES
      OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex" NO_SONAME ON SKIP_BUILD_RPATH ON
      LINK_DEPENDS "${LINUX_VERSION_SCRIPT};${help_text}"
      LIBRARY_OUTPUT_DIRECTORY "${PLUGINS_DIST_DIR}/octave")
    add_custom_command(TARGET ${name}_octave POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different
        ${help_text} ${PLUGINS_DIST_DIR}/octave/${name}.m)
  endif()
endfunction()

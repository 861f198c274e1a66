# The 64-bit Linux deliverable of a plug-in, <dist>/<name>.mexa64, and its
# Octave flavour, <dist>/octave/<name>.mex, from the gateway
# plugins/<name>.cpp and the given kernel sources.
#
# Code generation: IEEE double on SSE2 with no contraction into fused
# multiply-add and no fast-math, so every product and sum is rounded to double
# as written.  The plug-in calls nothing of the C or C++ run-time: no
# exceptions or RTTI of its own (the host's error call may still unwind
# through it, so unwind tables stay), no stack protector, and no loops turned
# into memset/memcpy calls.  Where a build type adds debug information, the
# source and build folders are written as relative paths, so a build in
# another folder gives the same bytes.
#
# Packaging: linked without start files or default libraries, so there are
# no initialisers or finalisers and no C++ run-time dependency; NEEDED lists
# the host's libmx.so, libmex.so and libmat.so, then libc.so.6; no SONAME and
# no run path, so the base version definition takes the file's name; the
# version script exports mexFunction as the default version of node MEX.
set(PLUGIN_COMPILE_OPTIONS
  -O2 -ffp-contract=off -fno-fast-math -fno-exceptions -fno-rtti
  -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-plt
  -Wall -Wextra -Wconversion -Wno-sign-conversion
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

set(PLATFORM_DIR "${PROJECT_SOURCE_DIR}/kernels/platform/x86_64")
set(LINUX_VERSION_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/linux64.map")

function(add_linux_plugin name)
  set(kernel_sources ${ARGN})
  list(TRANSFORM kernel_sources PREPEND "${PROJECT_SOURCE_DIR}/")

  # Kernel and gateway compiled once, linked into both flavours.
  add_library(${name}_objects OBJECT ${PROJECT_SOURCE_DIR}/plugins/${name}.cpp ${kernel_sources})
  target_include_directories(${name}_objects PRIVATE
    ${PROJECT_SOURCE_DIR}/kernels ${PLATFORM_DIR} ${PROJECT_SOURCE_DIR}/plugins)
  target_compile_options(${name}_objects PRIVATE ${PLUGIN_COMPILE_OPTIONS})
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

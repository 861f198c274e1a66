# What the Windows cross projects (win32/, win64/) share: their settings,
# import libraries made from packaging/*.def, and add_windows_plugins.  The
# plug-ins are compiled as the build description says for the compiler's
# target (build_description.mk); each project sets PLUGIN_PACKAGING_OPTIONS
# (its own compile options, for its packaging) and PLUGIN_LINK_OPTIONS (its
# own additions to WINDOWS_PLUGIN_LINK_OPTIONS) before adding its plug-ins.
include(${CMAKE_CURRENT_LIST_DIR}/CxxSettings.cmake)

get_filename_component(PLUGINS_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(PLUGINS_DIST_DIR "${PLUGINS_SOURCE_DIR}/dist" CACHE PATH "Folder for the built plug-ins")
option(PLUGINS_BUILD_TESTS "Build the Windows test host" ON)
set(PACKAGING_DIR "${PLUGINS_SOURCE_DIR}/packaging")
set(TESTS_DIR "${PLUGINS_SOURCE_DIR}/tests")
set(STANDIN_DIR "${PLUGINS_SOURCE_DIR}/standin")
include(${CMAKE_CURRENT_LIST_DIR}/BuildDescription.cmake)
build_description_target(PLUGIN_TARGET)
build_description_platform(PLUGIN_PLATFORM ${PLUGIN_TARGET})

# Nothing linked unless asked for: the plug-ins take only the host's
# functions, and the test hosts name their system libraries themselves.
set(CMAKE_CXX_STANDARD_LIBRARIES "")
# The build type's flags stay out of the plug-ins (no -O3, no assertions
# switch): their options are all listed by each project.
set(CMAKE_CXX_FLAGS_RELEASE "")

# Packaging of every Windows plug-in: no start files and no default
# libraries, so no C run-time, no libgcc (a helper call would fail the link)
# and no constructors; -e 0 leaves AddressOfEntryPoint 0, so loading and
# unloading run nothing of ours.  Base relocations kept and DYNAMIC_BASE and
# NX_COMPAT set; no auto-import, whose pseudo-relocations would need the
# run-time.  The .def file names the library and exports mexFunction alone,
# by name, at ordinal 1.  No time stamp goes into the file header or the
# export directory (both 0), and each plug-in has a fixed preferred base
# (add_windows_plugin's BASE; the linker would otherwise derive one from the
# output's path): so a rebuild of the same sources, in any folder, gives the
# same bytes.
set(WINDOWS_PLUGIN_LINK_OPTIONS
  -nostdlib -nostartfiles -Wl,-e,0 -Wl,--enable-reloc-section -Wl,--dynamicbase
  -Wl,--nxcompat -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc
  -Wl,--no-insert-timestamp)

# windows_import_library(<variable> <dll> <def>): the import library for
# <dll> made by dlltool from our own list of its functions, in this build
# tree; its path goes into <variable>, and the target <variable>_target
# makes it.  A plug-in takes from it only the functions its gateway calls.
# dlltool names the library's symbols after the output name it is given, and
# those symbols stay in each DLL's symbol table: a bare file name, made in
# this folder, keeps the build's folder out of the DLLs.
function(windows_import_library variable dll def)
  get_filename_component(stem "${dll}" NAME_WE)
  set(library "${CMAKE_CURRENT_BINARY_DIR}/lib${stem}.a")
  add_custom_command(OUTPUT "${library}"
    COMMAND ${MINGW_DLLTOOL} --input-def "${def}" --dllname ${dll} --output-lib lib${stem}.a
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DEPENDS "${def}"
    COMMENT "Import library for ${dll}")
  add_custom_target(${variable}_target DEPENDS "${library}")
  set(${variable} "${library}" PARENT_SCOPE)
endfunction()

# add_windows_plugin(<name> SUFFIX <suffix> BASE <address> DEF <file>
#                    IMPORTS <import library target variable>... [RESOURCES <file>...])
# <dist>/<name><suffix> from the plug-in's gateway and kernel sources on the
# platform of the compiler's target.  BASE is the preferred load address
# (the loader may still place the file anywhere: the base relocations stay).
function(add_windows_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 P "" "SUFFIX;BASE;DEF" "IMPORTS;RESOURCES")
  build_description_sources(sources ${PLUGIN_PLATFORM} ${name})
  add_library(${name} MODULE ${sources} ${P_RESOURCES})
  build_description_compile(${name} ${PLUGIN_PLATFORM} ${PLUGIN_TARGET} DELIVERABLE)
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PLUGIN_PACKAGING_OPTIONS}>)
  target_link_options(${name} PRIVATE ${WINDOWS_PLUGIN_LINK_OPTIONS} ${PLUGIN_LINK_OPTIONS}
    -Wl,--image-base,${P_BASE} ${P_DEF})
  set(libraries "")
  foreach(import IN LISTS P_IMPORTS)
    list(APPEND libraries "${${import}}")
    add_dependencies(${name} ${import}_target)
  endforeach()
  target_link_libraries(${name} PRIVATE ${libraries})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "${P_SUFFIX}"
    LINK_DEPENDS "${P_DEF};${libraries}"
    LIBRARY_OUTPUT_DIRECTORY "${PLUGINS_DIST_DIR}")
endfunction()

# add_windows_plugins(BASES <k__vfir base> <k__rsum base> SUFFIX <suffix>
#                     DEF_SUFFIX <ending> IMPORTS <variable>... [RESOURCES <file>...])
# Both plug-ins, each with packaging/<name><ending>, at a preferred base of
# its own.
function(add_windows_plugins)
  cmake_parse_arguments(PARSE_ARGV 0 P "" "SUFFIX;DEF_SUFFIX" "BASES;IMPORTS;RESOURCES")
  set(plugins k__vfir k__rsum)
  foreach(plugin base IN ZIP_LISTS plugins P_BASES)
    add_windows_plugin(${plugin} BASE ${base} SUFFIX ${P_SUFFIX}
      DEF ${PACKAGING_DIR}/${plugin}${P_DEF_SUFFIX} IMPORTS ${P_IMPORTS} RESOURCES ${P_RESOURCES})
  endforeach()
endfunction()

# The build description (build_description.mk) as the CMake builds read it:
# every project here (the main build, win32/, win64/, tests/cross/)
# compiles the plug-ins' sources with its options and the platform its
# target takes.  Sets BUILD_DESCRIPTION_ROOT (the project root); the
# functions below answer in absolute paths.
#
#   build_description_target(<var>)
#       the target of this project's C++ compiler, as the description names
#       targets: what it reports for -dumpmachine, or msvc
#   build_description_platform(<var> <target>)
#       the platform the description gives that target
#   build_description_sources(<var> <platform> <plugin>... [KERNELS])
#       the plug-ins' sources on that platform; KERNELS leaves the gateways
#       out
#   build_description_includes(<var> <platform> [KERNELS])
#       the include folders, the platform's last; KERNELS leaves the
#       gateways' folder out
#   build_description_options(<var> <platform> <target> [DELIVERABLE])
#       the compile options of this compiler's family, the platform's and the
#       target's; DELIVERABLE adds the packaged deliverables' own
#   build_description_compile(<cmake target> <platform> <target> [DELIVERABLE])
#       the target's sources compiled with exactly those options: includes,
#       options, each source's own options, and no language standard or
#       export symbol of CMake's besides
#   build_description_fact(<var> <platform> <fact>)
#       the value of a fact of the platform's line (its word <fact>=...),
#       empty if the line has none; BUILD_DESCRIPTION_CROSS_PLATFORMS lists
#       the platforms whose line has the cross platforms' facts
include_guard(GLOBAL)

get_filename_component(BUILD_DESCRIPTION_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BUILD_DESCRIPTION_FILE "${BUILD_DESCRIPTION_ROOT}/build_description.mk")
if(NOT EXISTS "${BUILD_DESCRIPTION_FILE}")
  message(FATAL_ERROR "the build description ${BUILD_DESCRIPTION_FILE} is missing")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BUILD_DESCRIPTION_FILE}")

# Each NAME = WORDS line becomes the list BUILD_<NAME>; the platforms' names
# go into BUILD_DESCRIPTION_PLATFORMS.
file(STRINGS "${BUILD_DESCRIPTION_FILE}" _build_lines)
set(BUILD_DESCRIPTION_PLATFORMS "")
foreach(_line IN LISTS _build_lines)
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  if(NOT _line MATCHES "^([^ \t=:]+)[ \t]*=[ \t]*(.*)$")
    message(FATAL_ERROR "${BUILD_DESCRIPTION_FILE}: not NAME = WORDS: ${_line}")
  endif()
  set(_name "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ \t]+" ";" _words "${CMAKE_MATCH_2}")
  set(BUILD_${_name} "${_words}")
  if(_name MATCHES "^(.+)_PLATFORM$")
    list(APPEND BUILD_DESCRIPTION_PLATFORMS "${CMAKE_MATCH_1}")
  endif()
endforeach()

function(build_description_fact var platform fact)
  set(value "")
  foreach(word IN LISTS BUILD_${platform}_PLATFORM)
    if(word MATCHES "^${fact}=(.*)$")
      set(value "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# A cross platform's line has every fact; all but vector are required.
set(BUILD_DESCRIPTION_CROSS_PLATFORMS "")
foreach(_platform IN LISTS BUILD_DESCRIPTION_PLATFORMS)
  build_description_fact(_triple ${_platform} triple)
  if(_triple STREQUAL "")
    continue()
  endif()
  list(APPEND BUILD_DESCRIPTION_CROSS_PLATFORMS ${_platform})
  foreach(_fact triple gcc clang sysroot qemu packages objdump fused nan)
    build_description_fact(_value ${_platform} ${_fact})
    if(_value STREQUAL "")
      message(FATAL_ERROR "${BUILD_DESCRIPTION_FILE}: the line of ${_platform} has no ${_fact}=")
    endif()
  endforeach()
endforeach()

function(build_description_target var)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    set(target msvc)
  else()
    set(command "${CMAKE_CXX_COMPILER}")
    if(CMAKE_CXX_COMPILER_TARGET)
      list(APPEND command "--target=${CMAKE_CXX_COMPILER_TARGET}")
    endif()
    execute_process(COMMAND ${command} -dumpmachine OUTPUT_VARIABLE target
      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR target STREQUAL "")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -dumpmachine names no target")
    endif()
  endif()
  set(${var} "${target}" PARENT_SCOPE)
endfunction()

function(build_description_platform var target)
  set(chosen "")
  foreach(platform IN LISTS BUILD_DESCRIPTION_PLATFORMS)
    foreach(pattern IN LISTS BUILD_${platform}_PLATFORM)
      if(pattern MATCHES "\\.cpp$" OR pattern MATCHES "=")
        continue()
      endif()
      string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" regex "${pattern}")
      string(REPLACE "%" ".*" regex "${regex}")
      if(target MATCHES "^${regex}$")
        list(APPEND chosen ${platform})
        break()
      endif()
    endforeach()
  endforeach()
  list(LENGTH chosen count)
  if(count GREATER 1)
    message(FATAL_ERROR "${BUILD_DESCRIPTION_FILE}: platforms ${chosen} all serve ${target}")
  elseif(count EQUAL 0)
    set(chosen ${BUILD_DEFAULT_PLATFORM})
  endif()
  set(${var} ${chosen} PARENT_SCOPE)
endfunction()

function(build_description_sources var platform)
  cmake_parse_arguments(PARSE_ARGV 2 D "KERNELS" "" "")
  if(NOT DEFINED BUILD_${platform}_PLATFORM)
    message(FATAL_ERROR "${BUILD_DESCRIPTION_FILE} has no platform ${platform}")
  endif()
  set(sources "")
  foreach(plugin IN LISTS D_UNPARSED_ARGUMENTS)
    string(REGEX REPLACE "^k__" "" kernel "${plugin}")
    set(own ${BUILD_${plugin}_SOURCES})
    foreach(source IN LISTS BUILD_${platform}_PLATFORM)
      get_filename_component(name "${source}" NAME)
      if(source MATCHES "\\.cpp$" AND name MATCHES "^${kernel}")
        list(APPEND own "${source}")
      endif()
    endforeach()
    if(D_KERNELS)
      list(FILTER own EXCLUDE REGEX "^plugins/")
    endif()
    list(APPEND sources ${own})
  endforeach()
  list(TRANSFORM sources PREPEND "${BUILD_DESCRIPTION_ROOT}/")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

function(build_description_includes var platform)
  cmake_parse_arguments(PARSE_ARGV 2 D "KERNELS" "" "")
  set(folders ${BUILD_INCLUDES} kernels/platform/${platform})
  if(D_KERNELS)
    list(REMOVE_ITEM folders plugins)
  endif()
  list(TRANSFORM folders PREPEND "${BUILD_DESCRIPTION_ROOT}/")
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

function(build_description_options var platform target)
  cmake_parse_arguments(PARSE_ARGV 3 D "DELIVERABLE" "" "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    set(family MSVC)
  else()
    set(family GCC)
  endif()
  set(options ${BUILD_${family}_OPTIONS})
  if(D_DELIVERABLE)
    list(APPEND options ${BUILD_${family}_DELIVERABLE_OPTIONS})
  endif()
  list(APPEND options ${BUILD_${platform}_OPTIONS} ${BUILD_${target}_OPTIONS})
  set(${var} ${options} PARENT_SCOPE)
endfunction()

# A source's own options, on every CMake target of this build that compiles
# it (for the builds that take the sources with options of their own).  A
# source's properties belong to the folder of the target, which every target
# of that folder shares, so each source is given its options once per
# folder (BUILD_DESCRIPTION_OPTIONS_GIVEN marks it).
function(build_description_source_options cmake_target)
  get_target_property(sources ${cmake_target} SOURCES)
  get_target_property(folder ${cmake_target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${folder}")
    file(RELATIVE_PATH relative "${BUILD_DESCRIPTION_ROOT}" "${source}")
    get_property(given SOURCE "${source}" TARGET_DIRECTORY ${cmake_target} PROPERTY
      BUILD_DESCRIPTION_OPTIONS_GIVEN)
    if(DEFINED BUILD_${relative}_OPTIONS AND NOT given)
      set_property(SOURCE "${source}" TARGET_DIRECTORY ${cmake_target} APPEND PROPERTY
        COMPILE_OPTIONS ${BUILD_${relative}_OPTIONS})
      set_property(SOURCE "${source}" TARGET_DIRECTORY ${cmake_target} PROPERTY
        BUILD_DESCRIPTION_OPTIONS_GIVEN ON)
    endif()
  endforeach()
endfunction()

function(build_description_compile cmake_target platform target)
  cmake_parse_arguments(PARSE_ARGV 3 D "DELIVERABLE" "" "")
  set(deliverable "")
  if(D_DELIVERABLE)
    set(deliverable DELIVERABLE)
  endif()
  build_description_includes(includes ${platform})
  build_description_options(options ${platform} ${target} ${deliverable})
  target_include_directories(${cmake_target} PRIVATE ${includes})
  target_compile_options(${cmake_target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${options}>)
  build_description_source_options(${cmake_target})
  set_property(TARGET ${cmake_target} PROPERTY CXX_STANDARD)
  set_property(TARGET ${cmake_target} PROPERTY CXX_EXTENSIONS)
  set_property(TARGET ${cmake_target} PROPERTY DEFINE_SYMBOL "")
endfunction()

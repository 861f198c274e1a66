# The compilations the CMake builds make from the build description for one
# target, one line per source: "<plug-in> <source> : <options> : <include
# folders>", paths relative to the project root.
#   cmake -DFAMILY=GNU|MSVC -DTARGET=<target> [-DDELIVERABLE=ON] -P plan.cmake
# DELIVERABLE: with what the packaged deliverables add.
set(CMAKE_CXX_COMPILER_ID ${FAMILY})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuildDescription.cmake)
build_description_platform(platform ${TARGET})
set(deliverable "")
if(DELIVERABLE)
  set(deliverable DELIVERABLE)
endif()
build_description_options(options ${platform} ${TARGET} ${deliverable})
build_description_includes(includes ${platform})
list(TRANSFORM includes REPLACE "^${BUILD_DESCRIPTION_ROOT}/" "")
list(JOIN includes " " includes)
foreach(plugin IN LISTS BUILD_PLUGINS)
  build_description_sources(sources ${platform} ${plugin})
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH source "${BUILD_DESCRIPTION_ROOT}" "${source}")
    set(all ${options} ${BUILD_${source}_OPTIONS})
    list(JOIN all " " all)
    message("${plugin} ${source} : ${all} : ${includes}")
  endforeach()
endforeach()

# Link-time and test-time stand-ins for the host's libraries.  They carry the
# sonames libmx.so, libmex.so and libmat.so so that a plug-in linked against
# them names exactly those libraries as needed; they are never part of a
# deliverable.
set(STANDIN_DIR "${PROJECT_SOURCE_DIR}/standin")

add_library(standin_mx SHARED ${STANDIN_DIR}/mx.cpp)
add_library(standin_mex SHARED ${STANDIN_DIR}/call_throw.cpp)
add_library(standin_mat SHARED ${STANDIN_DIR}/mat.cpp)
target_link_libraries(standin_mex PRIVATE standin_mx)
foreach(lib mx mex mat)
  set_target_properties(standin_${lib} PROPERTIES
    OUTPUT_NAME ${lib}
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/standin")
  target_include_directories(standin_${lib} PUBLIC ${STANDIN_DIR} ${PROJECT_SOURCE_DIR}/plugins)
endforeach()

# The kernels' fast paths, each forced in turn and compared bit for bit with
# the plain loops.  The kernels are compiled with the deliverables' options.

# In this build the public kernels call into the fast paths, which live with
# the rest of what only this platform compiles; every target that links the
# kernels needs them too.
set(FAST_KERNEL_SOURCES ${PROJECT_SOURCE_DIR}/kernels/platform/linux64/vfir_fast.cpp
  ${PROJECT_SOURCE_DIR}/kernels/platform/linux64/rsum_fast.cpp)
if(TARGET test_kernels)
  target_sources(test_kernels PRIVATE ${FAST_KERNEL_SOURCES})
endif()

add_library(fast_path_kernels STATIC ${PROJECT_SOURCE_DIR}/kernels/vfir.cpp
  ${PROJECT_SOURCE_DIR}/kernels/rsum.cpp ${FAST_KERNEL_SOURCES})
target_include_directories(fast_path_kernels PUBLIC ${PROJECT_SOURCE_DIR}/kernels
  ${PROJECT_SOURCE_DIR}/kernels/platform/linux64)
target_compile_options(fast_path_kernels PRIVATE ${PLUGIN_COMPILE_OPTIONS})

add_executable(fast_kernel_tests ${CMAKE_CURRENT_SOURCE_DIR}/fast_kernel_tests.cpp)
target_link_libraries(fast_kernel_tests PRIVATE fast_path_kernels GTest::gtest_main)
target_compile_options(fast_kernel_tests PRIVATE -ffp-contract=off -fno-fast-math)
add_test(NAME fast_kernel_tests COMMAND fast_kernel_tests)

# The kernels' fast paths, each forced in turn and compared bit for bit with
# the plain loops, on the kernels as the deliverables compile them; on
# x86-64 also the platform's two- and four-lane selector rules against the
# scalar ones (selector_lanes_tests.cpp), the kind of block the avx2
# body gives each selector pattern (avx2_block_kinds_tests.cpp) and a forced
# avx2 call, which the processor models without AVX must trap
# (forced_avx2_call_tests.cpp, processor_models.cmake); the other
# platforms' builds leave these out.
add_executable(fast_kernel_tests ${CMAKE_CURRENT_SOURCE_DIR}/fast_kernel_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/selector_lanes_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/avx2_block_kinds_tests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/forced_avx2_call_tests.cpp)
target_link_libraries(fast_kernel_tests PRIVATE linux_kernels GTest::gtest_main)
target_compile_options(fast_kernel_tests PRIVATE ${KERNEL_TEST_OPTIONS})
add_test(NAME fast_kernel_tests COMMAND fast_kernel_tests)

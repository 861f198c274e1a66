# The AVX2 check of the x86-64 kernels: its decision from register values
# that no machine here reports, and the built plug-ins run under qemu's
# user-mode emulator on processor models this machine is not.
add_executable(avx2_check_tests ${TESTS_DIR}/avx2_check_tests.cpp)
target_include_directories(avx2_check_tests PRIVATE ${PLATFORM_DIR})
target_link_libraries(avx2_check_tests PRIVATE GTest::gtest_main)
add_test(NAME avx2_check_tests COMMAND avx2_check_tests)

add_executable(processor_model_calls ${TESTS_DIR}/processor_model_calls.cpp)
target_include_directories(processor_model_calls PRIVATE ${PLATFORM_DIR})
target_link_libraries(processor_model_calls PRIVATE gateway_cases standin_mex standin_mat
  GTest::gtest_main ${CMAKE_DL_LIBS})
target_link_options(processor_model_calls PRIVATE -Wl,--no-as-needed)
target_compile_options(processor_model_calls PRIVATE ${KERNEL_TEST_OPTIONS})
target_compile_definitions(processor_model_calls PRIVATE PLUGINS_DIST_DIR="${PLUGINS_DIST_DIR}")
add_dependencies(processor_model_calls k__vfir k__rsum)
add_test(NAME processor_model_calls COMMAND processor_model_calls)

# Each model with whether it offers AVX2: none without AVX (qemu64), AVX
# without AVX2 (SandyBridge), AVX2 (Haswell), and AVX or AVX2 with the
# highest basic leaf lowered to 4, where leaf 7 answers with leaf 4's data,
# and AVX2 without XSAVE, so without OSXSAVE: leaf 1 still reports AVX, and
# xgetbv is an illegal instruction there.
# QEMU's TCG runs the AVX2 code itself (since QEMU 7.2).
find_program(QEMU_X86_64 qemu-x86_64)
if(QEMU_X86_64)
  foreach(model_avx2 qemu64:0 SandyBridge:0 Haswell:1 SandyBridge,level=4:0 Haswell,level=4:0
                     Haswell,-xsave:0)
    string(REPLACE ":" ";" model_avx2 ${model_avx2})
    list(GET model_avx2 0 model)
    list(GET model_avx2 1 avx2)
    string(REGEX REPLACE "[,=]" "_" name ${model})
    add_test(NAME processor_model_${name}_check
      COMMAND ${QEMU_X86_64} -cpu ${model} $<TARGET_FILE:avx2_check_tests>)
    add_test(NAME processor_model_${name}_calls
      COMMAND ${QEMU_X86_64} -cpu ${model} $<TARGET_FILE:processor_model_calls>)
    set_tests_properties(processor_model_${name}_calls PROPERTIES
      ENVIRONMENT "PROCESSOR_HAS_AVX2=${avx2}")
  endforeach()
else()
  message(WARNING "qemu-x86_64 not found (Debian qemu-user): the plug-ins are not run on "
    "other x86-64 processor models")
endif()

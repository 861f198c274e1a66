# The AVX2 check of the x86-64 kernels: its decision from register values
# that no machine here reports, and the built plug-ins and the kernels' path
# choice run under qemu's user-mode emulator on processor models this
# machine is not.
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

# Each model with whether it offers AVX2 and whether it traps AVX2 code:
#   qemu64               no AVX (traps)
#   SandyBridge          AVX without AVX2
#   Haswell              AVX2
#   SandyBridge,level=4  AVX, and Haswell,level=4 AVX2, with the highest
#   Haswell,level=4      basic leaf lowered to 4, where leaf 7 answers with
#                        leaf 4's data
#   Haswell,-xsave       AVX2 without XSAVE, so without OSXSAVE: leaf 1
#                        still reports AVX, and xgetbv and every VEX
#                        instruction is illegal there (traps)
# What proves what: on the two models that trap, the plug-ins' calls
# completing with the reference loops' bits (_calls) shows that no AVX2
# code ran before the processor check said no, since a forced avx2 call
# dies of an illegal instruction there (_paths, ForcedAvx2Call).  The other
# models may run AVX2 code without a fault: the Haswell ones run all of it
# (qemu's TCG runs AVX2 since 7.2), and the SandyBridge ones trap only the
# instructions that AVX2 added, running the AVX instructions that the avx2
# path's one-row blocks are made of, so that a wrong answer there can go
# unseen by the calls tests (which prove the bits).  On every model the
# decision itself is what counts: the check's answer (_check, _calls'
# Avx2AsTheModelOffers against PROCESSOR_HAS_AVX2) and the path an ordinary
# call takes (_paths, VfirPathChoice), the widest of the path table's that
# the model runs.
find_program(QEMU_X86_64 qemu-x86_64)
if(QEMU_X86_64)
  foreach(model_avx2_traps qemu64:0:1 SandyBridge:0:0 Haswell:1:0 SandyBridge,level=4:0:0
                           Haswell,level=4:0:0 Haswell,-xsave:0:1)
    string(REPLACE ":" ";" model_avx2_traps ${model_avx2_traps})
    list(GET model_avx2_traps 0 model)
    list(GET model_avx2_traps 1 avx2)
    list(GET model_avx2_traps 2 traps)
    string(REGEX REPLACE "[,=]" "_" name ${model})
    add_test(NAME processor_model_${name}_check
      COMMAND ${QEMU_X86_64} -cpu ${model} $<TARGET_FILE:avx2_check_tests>)
    add_test(NAME processor_model_${name}_calls
      COMMAND ${QEMU_X86_64} -cpu ${model} $<TARGET_FILE:processor_model_calls>)
    set_tests_properties(processor_model_${name}_calls PROPERTIES
      ENVIRONMENT "PROCESSOR_HAS_AVX2=${avx2}")
    # The forced call runs where it cannot be said to trap only if the model
    # offers AVX2 (where it must give the plain loop's bits).
    set(paths_filter VfirPathChoice.*)
    if(traps OR avx2)
      string(APPEND paths_filter :ForcedAvx2Call.*)
    endif()
    add_test(NAME processor_model_${name}_paths
      COMMAND ${QEMU_X86_64} -cpu ${model} $<TARGET_FILE:fast_kernel_tests>
        --gtest_filter=${paths_filter})
    set_tests_properties(processor_model_${name}_paths PROPERTIES
      ENVIRONMENT "PROCESSOR_TRAPS_AVX2=${traps}")
  endforeach()
else()
  message(WARNING "qemu-x86_64 not found (Debian qemu-user): the plug-ins are not run on "
    "other x86-64 processor models")
endif()

# Proof that bad input is harmless (docs/testing.md, "Hardening"):
#   sanitized_*      the kernel and gateway tests under AddressSanitizer and
#                    UndefinedBehaviorSanitizer
#   fuzz_*           a bounded libFuzzer campaign per gateway (clang)
#   valgrind_*       the Octave host tests under valgrind memcheck
#   reentrancy_*     every kernel path from several threads at once, plain
#                    and under ThreadSanitizer
# The deliverables themselves are linked without start files or default
# libraries, so no sanitizer run-time can go into them: these builds compile
# the same gateway and kernel sources into instrumented test programs.

# float-cast-overflow is not part of GCC's "undefined" group: it catches a double
# converted to an integer type that cannot hold it.
set(HARDENING_SANITIZERS -fsanitize=address,undefined,float-cast-overflow
  -fno-sanitize-recover=all)
set(HARDENING_CODEGEN -g -O1 -fno-omit-frame-pointer -ffp-contract=off -fno-fast-math)
set(HARDENING_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(hardening_instrument target)
  target_compile_options(${target} PRIVATE ${HARDENING_CODEGEN} ${HARDENING_SANITIZERS})
  target_link_options(${target} PRIVATE ${HARDENING_SANITIZERS})
endfunction()

# ------------------------------------------------ ASan + UBSan (this compiler)

add_library(sanitized_kernels STATIC ${LINUX_KERNEL_SOURCES})
target_include_directories(sanitized_kernels PUBLIC ${LINUX_KERNEL_INCLUDES})
target_compile_definitions(sanitized_kernels PUBLIC ${KERNEL_TEST_DEFINITIONS})
set_target_properties(sanitized_kernels PROPERTIES POSITION_INDEPENDENT_CODE ON)
hardening_instrument(sanitized_kernels)
build_description_source_options(sanitized_kernels)

# Built at -O1 with instrumentation, this object is where a shared inline
# function is most likely kept out of line: it must still be its own.
add_test(NAME sanitized_avx2_object_keeps_its_code COMMAND ${TESTS_DIR}/avx2_object_check.sh test
  "$<TARGET_OBJECTS:sanitized_kernels>")

foreach(suite kernel_tests fast_kernel_tests)
  if(EXISTS ${TESTS_DIR}/${suite}.cpp)
    add_executable(sanitized_${suite} ${TESTS_DIR}/${suite}.cpp)
    target_link_libraries(sanitized_${suite} PRIVATE sanitized_kernels GTest::gtest_main)
    hardening_instrument(sanitized_${suite})
    add_test(NAME sanitized_${suite} COMMAND sanitized_${suite})
    set_tests_properties(sanitized_${suite} PROPERTIES ENVIRONMENT "${HARDENING_ENVIRONMENT}")
  endif()
endforeach()

# The gateway tests as they are, loading instrumented plug-ins from a folder
# of their own: each gateway with every kernel, as a plain module whose host
# functions come from the instrumented stand-in host in the test program.
set(SANITIZED_DIST_DIR ${CMAKE_BINARY_DIR}/sanitized/dist)
foreach(plugin k__vfir k__rsum)
  add_library(sanitized_${plugin} MODULE ${PROJECT_SOURCE_DIR}/plugins/${plugin}.cpp)
  target_include_directories(sanitized_${plugin} PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
  target_link_libraries(sanitized_${plugin} PRIVATE sanitized_kernels)
  hardening_instrument(sanitized_${plugin})
  set_target_properties(sanitized_${plugin} PROPERTIES OUTPUT_NAME ${plugin} PREFIX ""
    SUFFIX ".mexa64" LIBRARY_OUTPUT_DIRECTORY ${SANITIZED_DIST_DIR})
endforeach()

add_executable(sanitized_gateway_tests ${TESTS_DIR}/gateway_tests.cpp ${TESTS_DIR}/gateway_cases.cpp
  ${TESTS_DIR}/sweep_calls.cpp
  ${STANDIN_DIR}/mx.cpp ${STANDIN_DIR}/call_throw.cpp)
target_include_directories(sanitized_gateway_tests PRIVATE ${TESTS_DIR} ${STANDIN_DIR}
  ${PROJECT_SOURCE_DIR}/plugins)
target_link_libraries(sanitized_gateway_tests PRIVATE GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(sanitized_gateway_tests PRIVATE
  PLUGINS_DIST_DIR="${SANITIZED_DIST_DIR}")
set_target_properties(sanitized_gateway_tests PROPERTIES ENABLE_EXPORTS ON)
hardening_instrument(sanitized_gateway_tests)
add_dependencies(sanitized_gateway_tests sanitized_k__vfir sanitized_k__rsum)
add_test(NAME sanitized_gateway_tests COMMAND sanitized_gateway_tests)
set_tests_properties(sanitized_gateway_tests PROPERTIES ENVIRONMENT "${HARDENING_ENVIRONMENT}")

# ------------------------------------------------ reentrancy

find_package(Threads REQUIRED)
add_executable(reentrancy_tests ${TESTS_DIR}/reentrancy_tests.cpp)
target_compile_options(reentrancy_tests PRIVATE -ffp-contract=off -fno-fast-math)
target_link_libraries(reentrancy_tests PRIVATE linux_kernels GTest::gtest_main
  Threads::Threads)
add_test(NAME reentrancy_tests COMMAND reentrancy_tests)

add_executable(tsan_reentrancy_tests ${TESTS_DIR}/reentrancy_tests.cpp ${LINUX_KERNEL_SOURCES})
target_include_directories(tsan_reentrancy_tests PRIVATE ${LINUX_KERNEL_INCLUDES})
target_compile_definitions(tsan_reentrancy_tests PRIVATE ${KERNEL_TEST_DEFINITIONS})
target_compile_options(tsan_reentrancy_tests PRIVATE ${HARDENING_CODEGEN} -fsanitize=thread)
target_link_options(tsan_reentrancy_tests PRIVATE -fsanitize=thread)
build_description_source_options(tsan_reentrancy_tests)
target_link_libraries(tsan_reentrancy_tests PRIVATE GTest::gtest_main Threads::Threads)
add_test(NAME tsan_reentrancy_tests COMMAND tsan_reentrancy_tests)
set_tests_properties(tsan_reentrancy_tests PROPERTIES ENVIRONMENT
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")

# ------------------------------------------------ fuzzing (clang, libFuzzer)

find_program(HARDENING_CLANGXX NAMES clang++ clang++-14)
if(HARDENING_CLANGXX)
  include(ExternalProject)
  set(FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
  ExternalProject_Add(gateway_fuzzers
    SOURCE_DIR ${TESTS_DIR}/fuzz
    BINARY_DIR ${FUZZ_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${HARDENING_CLANGXX} -DCMAKE_BUILD_TYPE=Release
      -DPLUGINS_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${FUZZ_BINARY_DIR}/fuzz_k__vfir ${FUZZ_BINARY_DIR}/fuzz_k__rsum)
  set(FUZZ_SECONDS 60 CACHE STRING "Length of each gateway's fuzz campaign in ctest, in seconds")
  foreach(plugin k__vfir k__rsum)
    add_test(NAME fuzz_${plugin} COMMAND ${TESTS_DIR}/fuzz/run_campaign.sh
      ${FUZZ_BINARY_DIR}/fuzz_${plugin} ${TESTS_DIR}/fuzz/corpus/${plugin}
      ${FUZZ_BINARY_DIR}/work/${plugin} ${FUZZ_SECONDS})
    set_tests_properties(fuzz_${plugin} PROPERTIES TIMEOUT 600 LABELS fuzz)
  endforeach()
else()
  message(WARNING "clang++ not found: the gateway fuzz campaigns are not run")
endif()

# ------------------------------------------------ valgrind (the real host)

find_program(HARDENING_VALGRIND valgrind)
if(HARDENING_VALGRIND AND OCTAVE_CLI AND PLUGINS_BUILD_OCTAVE)
  foreach(plugin k__vfir k__rsum)
    add_test(NAME valgrind_octave_${plugin} COMMAND ${TESTS_DIR}/octave/run_under_valgrind.sh
      octave ${PLUGINS_DIST_DIR} ${TESTS_DIR}/octave/test_${plugin}.m)
    add_test(NAME valgrind_octave_${plugin}_mexa64 COMMAND ${TESTS_DIR}/octave/run_under_valgrind.sh
      mexa64 ${PLUGINS_DIST_DIR} ${TESTS_DIR}/octave/test_${plugin}.m ${CMAKE_BINARY_DIR}/standin)
    set_tests_properties(valgrind_octave_${plugin} valgrind_octave_${plugin}_mexa64
      PROPERTIES TIMEOUT 600 LABELS valgrind)
  endforeach()
else()
  message(WARNING "valgrind or octave-cli not found: the host tests do not run under valgrind")
endif()

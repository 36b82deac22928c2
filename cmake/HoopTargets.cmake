# Warnings as errors for the project's own code only; third-party headers are
# included as system headers so their warnings do not stop the build.
function(hoop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

function(hoop_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
  hoop_warnings(${name})
endfunction()

# One gtest binary; every test case becomes its own ctest entry with a time-out.
function(hoop_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    HOOP_RESOURCE_DIR="${HOOP_RESOURCE_DIR}"
    HOOP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HOOP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  hoop_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# A fuzz target: a libFuzzer binary under clang with HOOP_LIBFUZZER (see
# tools/fuzz.sh), otherwise a driver that replays the seed corpus and a bounded
# run of random mutations as an ordinary test. Inputs that once crashed it are
# kept in regressions/<name>/ beside the target's CMakeLists.txt and replayed
# as a test of their own.
function(hoop_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  hoop_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY HOOP_FUZZ_TARGETS ${name})
  set_property(TARGET ${name} PROPERTY HOOP_FUZZ_CORPUS ${ARG_CORPUS})
  set_property(TARGET ${name} PROPERTY HOOP_FUZZ_REGRESSIONS ${regressions})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND HOOP_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/fuzz_driver.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
    # The folder may not exist yet: the run then replays only an empty input.
    add_test(NAME ${name}.regressions COMMAND ${name} ${regressions})
    set_tests_properties(${name}.regressions PROPERTIES ENVIRONMENT HOOP_FUZZ_ROUNDS=0 TIMEOUT 120)
  endif()
endfunction()

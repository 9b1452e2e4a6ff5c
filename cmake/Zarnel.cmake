# Helpers shared by every library folder.
#
#   zarnel_add_library(<name> [SOURCES ...] [DEPS ...])
#     A static library (or an interface library when it has no sources) whose
#     public headers live in <folder>/include.
#   zarnel_add_tests(<name> SOURCES ... [DEPS ...])
#     A GoogleTest executable registered with ctest.
#   zarnel_add_benchmark(<name> SOURCES ... [DEPS ...])
#     A Google Benchmark executable (built with ZARNEL_BUILD_BENCHMARKS).

function(zarnel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(zarnel_add_tests name)
  if(NOT ZARNEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

function(zarnel_add_benchmark name)
  if(NOT ZARNEL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

#   zarnel_add_fuzzer(<name> SOURCES ... [DEPS ...])
#     A libFuzzer executable (built with ZARNEL_FUZZ, by clang), which may include the
#     helpers of fuzz-support/include.

function(zarnel_add_fuzzer name)
  if(NOT ZARNEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz-support/include)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZARNEL_FUZZERS ${name})
endfunction()

#   zarnel_library(<name> [DEPS ...] [TEST_DEPS ...])
#     The usual library folder: src/**/*.cpp make the library (header-only when there
#     are none), tests/*.cpp its GoogleTest suite <name>_tests, tests/counted/*.cpp a second
#     suite <name>_counted_tests whose every allocation is counted
#     (fuzz-support/include/fuzz_support/allocation_counter.hpp), benchmarks/*.cpp
#     its benchmark program <name>_bench, fuzz/<target>.cpp one libFuzzer program
#     <name>_fuzz_<target> each (seed corpus in fuzz/corpus/<target>/).
function(zarnel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  zarnel_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    zarnel_add_tests(${name}_tests SOURCES ${tests} DEPS ${name} ${ARG_TEST_DEPS})
  endif()
  file(GLOB counted_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/counted/*.cpp)
  if(counted_tests)
    zarnel_add_tests(${name}_counted_tests SOURCES ${counted_tests}
                     DEPS ${name} ${ARG_TEST_DEPS} zarnel_allocation_counter)
  endif()
  file(GLOB benchmarks CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp)
  if(benchmarks)
    zarnel_add_benchmark(${name}_bench SOURCES ${benchmarks} DEPS ${name} ${ARG_TEST_DEPS})
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(fuzzer IN LISTS fuzzers)
    get_filename_component(target ${fuzzer} NAME_WE)
    zarnel_add_fuzzer(${name}_fuzz_${target} SOURCES ${fuzzer} DEPS ${name} ${ARG_TEST_DEPS})
  endforeach()
endfunction()

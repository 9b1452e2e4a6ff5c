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

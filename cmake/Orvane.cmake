# Helpers shared by the subsystem folders.
#
# orvane_library(<name> [LIBS <third-party targets>...]) makes the static library
# orvane_<name> from every .cpp in the calling folder (recursively) and adds it to
# orvane_core, the one target the program, tests and benchmarks link. The
# subsystems call each other in both directions, so orvane_core links them as a
# group and the libraries themselves do not list each other.

set_property(GLOBAL PROPERTY ORVANE_CORE_LIBS "")
set_property(GLOBAL PROPERTY ORVANE_CORE_THIRD_PARTY "")

function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(orvane_${name} STATIC ${srcs})
  target_include_directories(orvane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The sanitized test build runs hours of game time through the libraries:
  # they are compiled with light optimisation there (the tests themselves
  # are not). GCC then sees the block pools' new and delete pairs, which
  # only the sanitizers route to the system heap, as mismatched.
  if(ORVANE_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(orvane_${name} PRIVATE -O1 $<$<CXX_COMPILER_ID:GNU>:-Wno-mismatched-new-delete>)
  endif()
  if(ARG_LIBS)
    target_link_libraries(orvane_${name} PUBLIC ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY ORVANE_CORE_THIRD_PARTY ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANE_CORE_LIBS orvane_${name})
endfunction()

function(orvane_finish_core)
  get_property(libs GLOBAL PROPERTY ORVANE_CORE_LIBS)
  get_property(third GLOBAL PROPERTY ORVANE_CORE_THIRD_PARTY)
  add_library(orvane_core INTERFACE)
  target_include_directories(orvane_core INTERFACE ${PROJECT_SOURCE_DIR})
  if(libs)
    list(JOIN libs "," group)
    target_link_libraries(orvane_core INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(orvane_core INTERFACE ${third})
endfunction()

# orvane_test_suite(<name> <folder>): one GoogleTest program test_<name> from every
# .cpp in <folder>, discovered by CTest.
function(orvane_test_suite name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/ResidentLibraries.cpp)
  target_link_libraries(test_${name} PRIVATE orvane_core orvane_fixtures GTest::gtest GTest::gtest_main)
  # The end-to-end runs drive whole activities: on a loaded machine they
  # need longer than a unit test.
  set(timeout 300)
  if(name STREQUAL "e2e")
    set(timeout 1500)
  endif()
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
endfunction()

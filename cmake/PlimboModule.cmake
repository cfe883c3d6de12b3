# plimbo_module(SOURCES a.cpp ... [USES folder ...] [TESTS a_test.cpp ...]
#               [OWN_TEST_PROGRAM [TEST_LIBRARIES lib ...]])
# Declares one folder of src/ as a library of its own, plimbo_<folder>, that sees the headers
# of the folders it USES and of no others, so that an include against the layers fails to
# build. Its tests, which live in tests/<folder>/, go into the test program; with
# OWN_TEST_PROGRAM, into a program of the folder's own, plimbo_<folder>_tests, linked with the
# TEST_LIBRARIES too and its tests labelled <folder>, which a build may make and run alone (the
# ThreadSanitizer build does). A new file or test is one word here. The tests are left out
# when BUILD_TESTING is off.
function(plimbo_module)
  cmake_parse_arguments(ARG "OWN_TEST_PROGRAM" "" "SOURCES;USES;TESTS;TEST_LIBRARIES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_library(plimbo_${folder} STATIC ${ARG_SOURCES})
  plimbo_headers(plimbo_${folder} ${folder})
  target_link_libraries(plimbo_${folder} PUBLIC plimbo_warnings)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(plimbo_${folder} PUBLIC plimbo_${used})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PLIMBO_MODULES plimbo_${folder})
  if(NOT BUILD_TESTING OR NOT ARG_TESTS)
    return()
  endif()
  set(program plimbo_tests)
  if(ARG_OWN_TEST_PROGRAM)
    set(program plimbo_${folder}_tests)
    add_executable(${program})
    target_precompile_headers(${program} PRIVATE <gtest/gtest.h>)
    target_link_libraries(${program} PRIVATE plimbo_${folder} plimbo_test_support
                                             ${ARG_TEST_LIBRARIES} GTest::gtest_main)
    if(TARGET plimbo_thread_sanitizer_options)
      target_link_libraries(${program} PRIVATE plimbo_thread_sanitizer_options)
    endif()
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder})
  endif()
  foreach(test IN LISTS ARG_TESTS)
    target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${folder}/${test})
  endforeach()
endfunction()

# plimbo_headers(target folder)
# The headers of src/<folder> are included as "<folder>/name.h" through a folder of the build
# that holds nothing but a link to src/<folder>: whoever links the target sees them, and
# nothing else of src/.
function(plimbo_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

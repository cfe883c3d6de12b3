# plimbo_module(SOURCES a.cpp ... TESTS a_test.cpp ...)
# Declares one folder of src/: its sources go into the core library and its
# tests, which live in tests/<folder>/, into the test program, so that a new
# file or test is one line here. The tests are left out when BUILD_TESTING is off.
function(plimbo_module)
  cmake_parse_arguments(ARG "" "" "SOURCES;TESTS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(src IN LISTS ARG_SOURCES)
    target_sources(plimbo_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  if(BUILD_TESTING)
    foreach(test IN LISTS ARG_TESTS)
      target_sources(plimbo_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/${folder}/${test})
    endforeach()
  endif()
endfunction()

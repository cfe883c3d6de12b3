# plimbo_module(SOURCES a.cpp ... [USES folder ...] [TESTS a_test.cpp ...])
# Declares one folder of src/ as a library of its own, plimbo_<folder>, that sees the headers
# of the folders it USES and of no others, so that an include against the layers fails to
# build. Its tests, which live in tests/<folder>/, go into the test program. A new file or
# test is one word here. The tests are left out when BUILD_TESTING is off.
function(plimbo_module)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES;TESTS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_library(plimbo_${folder} STATIC ${ARG_SOURCES})
  plimbo_headers(plimbo_${folder} ${folder})
  target_link_libraries(plimbo_${folder} PUBLIC plimbo_warnings)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(plimbo_${folder} PUBLIC plimbo_${used})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PLIMBO_MODULES plimbo_${folder})
  if(BUILD_TESTING)
    foreach(test IN LISTS ARG_TESTS)
      target_sources(plimbo_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/${folder}/${test})
    endforeach()
  endif()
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

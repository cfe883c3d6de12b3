# plimbo_module(SOURCES a.cpp ... [USES folder ...] [TESTS a_test.cpp ...]
#               [OWN_TEST_PROGRAM [TEST_LIBRARIES lib ...] [TEST_PROPERTIES prop value ...]]
#               [TESTS_READ_SOUND_LIBRARY])
# Declares one folder of src/ as a library of its own, plimbo_<folder>, that sees the headers
# of the folders it USES and of no others, so that an include against the layers fails to
# build. Its tests, which live in tests/<folder>/, go into the test program, which links the
# library; with OWN_TEST_PROGRAM, into a program of the folder's own, plimbo_<folder>_tests,
# linked with the TEST_LIBRARIES too and its tests labelled <folder> (and given the
# TEST_PROPERTIES), which a build may make and run alone (the ThreadSanitizer build does).
# TESTS_READ_SOUND_LIBRARY: the tests read the sound library the build makes
# (plimbo_test_sound_library). Every test has a time limit of PLIMBO_TEST_TIMEOUT seconds. A new
# file or test is one word here. The tests are left out when BUILD_TESTING is off.
function(plimbo_module)
  cmake_parse_arguments(ARG "OWN_TEST_PROGRAM;TESTS_READ_SOUND_LIBRARY" ""
                        "SOURCES;USES;TESTS;TEST_LIBRARIES;TEST_PROPERTIES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  plimbo_folder_copy(${folder} ARG_SOURCES root)
  add_library(plimbo_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(plimbo_${folder} PUBLIC ${root})
  # Where the folder's sources are compiled, for a property of one of them.
  set(plimbo_compiled ${root}/${folder} PARENT_SCOPE)
  target_link_libraries(plimbo_${folder} PUBLIC plimbo_warnings)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(plimbo_${folder} PUBLIC plimbo_${used})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PLIMBO_MODULES plimbo_${folder})
  set_property(GLOBAL PROPERTY PLIMBO_USES_${folder} ${ARG_USES})
  if(NOT BUILD_TESTING OR NOT ARG_TESTS)
    return()
  endif()
  set(program plimbo_tests)
  if(ARG_OWN_TEST_PROGRAM)
    set(program plimbo_${folder}_tests)
    add_executable(${program})
    target_precompile_headers(${program} PRIVATE <gtest/gtest.h>)
    target_link_libraries(${program} PRIVATE plimbo_test_support ${ARG_TEST_LIBRARIES}
                                             GTest::gtest_main)
    if(TARGET plimbo_thread_sanitizer_options)
      target_link_libraries(${program} PRIVATE plimbo_thread_sanitizer_options)
    endif()
    plimbo_discover_tests(${program} PROPERTIES LABELS ${folder} ${ARG_TEST_PROPERTIES})
  endif()
  target_link_libraries(${program} PRIVATE plimbo_${folder})
  if(ARG_TESTS_READ_SOUND_LIBRARY)
    plimbo_test_sound_library(${program})
  endif()
  foreach(test IN LISTS ARG_TESTS)
    target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${folder}/${test})
  endforeach()
endfunction()

# The time limit of every GoogleTest test, in seconds: some ten times what the slowest takes
# under the sanitizers on two busy cores, so that a test that hangs fails on its own.
set(PLIMBO_TEST_TIMEOUT 60)

# plimbo_discover_tests(program [NO_PRETTY_VALUES] [PROPERTIES prop value ...])
# The GoogleTest tests of `program` as CTest's tests, each with the time limit.
function(plimbo_discover_tests program)
  cmake_parse_arguments(ARG "NO_PRETTY_VALUES" "" "PROPERTIES" ${ARGN})
  set(pretty)
  if(ARG_NO_PRETTY_VALUES)
    set(pretty NO_PRETTY_VALUES)
  endif()
  gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 ${pretty}
                       PROPERTIES TIMEOUT ${PLIMBO_TEST_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

# plimbo_test_sound_library(program)
# The program's tests read the sound library the build makes, at PLIMBO_TEST_SOUND_LIBRARY.
function(plimbo_test_sound_library program)
  target_compile_definitions(${program}
    PRIVATE PLIMBO_TEST_SOUND_LIBRARY="${PROJECT_BINARY_DIR}/dat/plimbo.sdl")
  add_dependencies(${program} plimbo_sound_data)
endfunction()

# plimbo_folder_copy(folder sources root)
# The folder's headers are included as "<folder>/name.h" through a folder of the build, <root>,
# that holds nothing but <root>/<folder>, a folder of links to the headers and the sources of
# src/<folder>: whoever links the library sees them, and nothing else of src/. Its sources are
# compiled there too (`root` gives back their paths), so that an include that climbs out of
# the folder ("../ui/artwork.h") finds nothing, in a source as in a header, as one written
# "ui/artwork.h" does. The links are made again at each configuration, and a header added to
# the folder makes one.
function(plimbo_folder_copy folder sources root)
  set(here ${PROJECT_BINARY_DIR}/include/${folder})
  set(source_dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(REMOVE_RECURSE ${here})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*.h)
  set(compiled)
  foreach(file IN LISTS headers ${sources})
    if(IS_ABSOLUTE ${file})
      list(APPEND compiled ${file})  # made by the build: it lies in the build folder already
      continue()
    endif()
    get_filename_component(within ${here}/${folder}/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${within})
    file(CREATE_LINK ${source_dir}/${file} ${here}/${folder}/${file} SYMBOLIC)
    if(NOT file MATCHES "\\.h$")
      list(APPEND compiled ${here}/${folder}/${file})
    endif()
  endforeach()
  set(${root} ${here} PARENT_SCOPE)
  set(${sources} ${compiled} PARENT_SCOPE)
endfunction()

# Fails when a source outside src/platform includes an SDL header: everything else must
# build and run without SDL (the simulator and the tests drive the window headlessly). The
# platform's own tests (tests/platform), built into the platform's test program, may.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h ${ROOT}/fuzz/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "^(src|tests)/platform/")
    continue()
  endif()
  # SDL.h and SDL2/SDL.h alike: the second is found in /usr/include without a flag.
  file(STRINGS ${ROOT}/${source} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL")
  if(hits)
    list(APPEND offenders ${source})
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "SDL included outside src/platform: ${offenders}")
endif()
list(LENGTH sources count)
message(STATUS "SDL headers only in src/platform (${count} files checked)")

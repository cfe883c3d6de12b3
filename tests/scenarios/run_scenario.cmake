# Runs one simulator scenario: cmake -DSIM=<plimbo-sim> -DSCENARIO=<folder>/<name>
#   -DLIBRARY=<dat/plimbo.sdl of the build> -DWORK=<scratch folder> [-DREGENERATE=1] -P this
#
# The working folder WORK is made afresh and holds dat/plimbo.sdl from the build. When
# <name>.setup exists, `sh <name>.setup` runs in it first (to break the library, or to lay
# down a high-score file). Then plimbo-sim runs <name>.sim there.
#
# Checked: standard output equals <name>.trace byte for byte; standard error equals
# <name>.stderr when that file exists (and the exit status must be 2), else standard error
# must be empty and the exit status 0.
# With REGENERATE the outputs are written over <name>.trace (and <name>.stderr) instead.
foreach(var SIM SCENARIO LIBRARY WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_scenario.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/dat)
file(COPY_FILE ${LIBRARY} ${WORK}/dat/plimbo.sdl)

if(EXISTS ${SCENARIO}.setup)
  execute_process(COMMAND sh ${SCENARIO}.setup WORKING_DIRECTORY ${WORK} RESULT_VARIABLE setup)
  if(NOT setup EQUAL 0)
    message(FATAL_ERROR "${SCENARIO}.setup failed: ${setup}")
  endif()
endif()

set(out ${WORK}.stdout)
set(err ${WORK}.stderr)
execute_process(COMMAND ${SIM} ${SCENARIO}.sim
                WORKING_DIRECTORY ${WORK}
                OUTPUT_FILE ${out}
                ERROR_FILE ${err}
                RESULT_VARIABLE status)
file(READ ${err} errors)

if(REGENERATE)
  file(COPY_FILE ${out} ${SCENARIO}.trace)
  if(errors STREQUAL "")
    file(REMOVE ${SCENARIO}.stderr)
  else()
    file(COPY_FILE ${err} ${SCENARIO}.stderr)
  endif()
  message(STATUS "${SCENARIO}: exit ${status}, trace written")
  return()
endif()

find_program(DIFF diff)
function(compare actual expected what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual} ${expected}
                  RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "${what} differs from ${expected}")
    if(DIFF)
      execute_process(COMMAND ${DIFF} -u ${expected} ${actual})
    endif()
  endif()
endfunction()

if(EXISTS ${SCENARIO}.stderr)
  set(expected_status 2)
  compare(${err} ${SCENARIO}.stderr "standard error")
else()
  set(expected_status 0)
  if(NOT errors STREQUAL "")
    message(SEND_ERROR "unexpected standard error: ${errors}")
  endif()
endif()
if(NOT status STREQUAL "${expected_status}")
  message(SEND_ERROR "exit status ${status}, expected ${expected_status}")
endif()
if(NOT EXISTS ${SCENARIO}.trace)
  message(FATAL_ERROR "${SCENARIO}.trace is missing: regenerate it and read it")
endif()
compare(${out} ${SCENARIO}.trace "the trace")

# The picture cache of cmake/RenderPicture.cmake, on a small picture with a gradient: a
# picture taken from the cache has the bytes of one rendered without it; each thing that
# decides the result gives a key of its own; a failed step leaves nothing in the cache.
# A run that must find everything in the cache is given a broken tool for both, which writes
# half a file and fails, so that a picture it cannot find fails it.
#   cmake -DRENDER_PICTURE=<RenderPicture.cmake> -DRSVG_CONVERT=<program> -DPNGQUANT=<program>
#         -DWORK=<scratch folder> -P picture_cache.cmake
foreach(var RENDER_PICTURE RSVG_CONVERT PNGQUANT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "picture_cache.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
set(broken_tool "${WORK}/broken-tool")
file(WRITE "${broken_tool}" [[#!/bin/sh
# Writes the start of a PNG file where it is told to write, and fails.
while [ $# -gt 0 ]; do
  case $1 in
    --output=*) output=${1#--output=} ;;
    --output) shift; output=$1 ;;
  esac
  shift
done
printf '\211PNG' >"$output"
exit 1
]])
file(CHMOD "${broken_tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(cache "${WORK}/cache")
set(svg "${WORK}/tile.svg")
set(tile [[<svg xmlns="http://www.w3.org/2000/svg" width="16" height="12" viewBox="0 0 16 12">
  <linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#1d4f91"/><stop offset="1" stop-color="#f7f0e0"/>
  </linearGradient>
  <rect width="16" height="12" fill="url(#sky)"/><circle cx="8" cy="6" r="@RADIUS@" fill="#c03020"/>
</svg>
]])
function(write_tile radius)
  string(REPLACE "@RADIUS@" "${radius}" text "${tile}")
  file(WRITE "${svg}" "${text}")
endfunction()
write_tile(3)

# render(OUT CACHE ZOOM RSVG_VERSION [QUANTISED PNGQUANT_VERSION] [BROKEN]): renders the
# tile into OUT.png (and OUT-rendered.png when quantised), with the cache folder CACHE or
# none; sets `status` and `errors` in the caller.
function(render out cache_folder zoom rsvg_version)
  cmake_parse_arguments(ARG "BROKEN" "QUANTISED;STYLESHEET" "" ${ARGN})
  set(rsvg "${RSVG_CONVERT}")
  set(pngquant "${PNGQUANT}")
  if(ARG_BROKEN)
    set(rsvg "${broken_tool}")
    set(pngquant "${broken_tool}")
  endif()
  set(environment --unset=PLIMBO_ART_CACHE)
  if(NOT cache_folder STREQUAL "")
    set(environment "PLIMBO_ART_CACHE=${cache_folder}")
  endif()
  set(quantising)
  if(DEFINED ARG_STYLESHEET)
    set(quantising -DSTYLESHEET=${ARG_STYLESHEET})
  endif()
  if(DEFINED ARG_QUANTISED)
    list(APPEND quantising -DRENDERED=${out}-rendered.png -DPNGQUANT=${pngquant}
                    -DPNGQUANT_VERSION=${ARG_QUANTISED})
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${environment}
            "${CMAKE_COMMAND}" -DSVG=${svg} -DZOOM=${zoom} -DOUTPUT=${out}.png
            -DRSVG_CONVERT=${rsvg} -DRSVG_CONVERT_VERSION=${rsvg_version} ${quantising}
            -P "${RENDER_PICTURE}"
    RESULT_VARIABLE result ERROR_VARIABLE stderr OUTPUT_QUIET)
  set(status ${result} PARENT_SCOPE)
  set(errors "${stderr}" PARENT_SCOPE)
endfunction()

function(expect_same_file a b)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${a}" "${b}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${b} is not byte for byte ${a}")
  endif()
endfunction()

# The cache holds entries only, named by their SHA-256 keys: nothing half-written.
function(cache_entries result)
  file(GLOB names RELATIVE "${cache}" "${cache}/*")
  list(SORT names)
  foreach(name IN LISTS names)
    string(LENGTH "${name}" length)
    if(NOT name MATCHES "^[0-9a-f]+\\.png$" OR NOT length EQUAL 68)
      message(FATAL_ERROR "the picture cache holds ${name}, which is not an entry")
    endif()
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

# Without the cache, into the cold cache, and from the warm one with tools that cannot work:
# the same bytes each time, the 2x rendering shared by the plain and the quantised picture.
foreach(run fresh cold warm)
  set(cache_folder "${cache}")
  set(options)
  if(run STREQUAL "fresh")
    set(cache_folder "")
  elseif(run STREQUAL "warm")
    set(options BROKEN)
  endif()
  render(${WORK}/${run}/quantised "${cache_folder}" 2 rsvg-1 QUANTISED pngquant-1 ${options})
  if(status EQUAL 0)
    render(${WORK}/${run}/plain-2x "${cache_folder}" 2 rsvg-1 ${options})
  endif()
  if(status EQUAL 0)
    render(${WORK}/${run}/plain-1x "${cache_folder}" 1 rsvg-1 ${options})
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${run} rendering failed (${status}):\n${errors}")
  endif()
endforeach()
foreach(run cold warm)
  foreach(picture quantised quantised-rendered plain-2x plain-1x)
    expect_same_file(${WORK}/fresh/${picture}.png ${WORK}/${run}/${picture}.png)
  endforeach()
endforeach()
expect_same_file(${WORK}/fresh/quantised-rendered.png ${WORK}/fresh/plain-2x.png)
cache_entries(entries)
list(LENGTH entries count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the cache holds ${count} entries, not the 2x and 1x renderings and the "
                      "quantised picture: ${entries}")
endif()

# Each of these misses the cache: the run with the broken tool fails on it, leaves no
# picture and adds nothing to the cache.
#   what changed          zoom  rsvg-convert's version  pngquant's version, or plain
set(misses
    "svg-content           2     rsvg-1                  plain"
    "zoom                  3     rsvg-1                  plain"
    "rsvg-convert-version  1     rsvg-2                  plain"
    "pngquant-version      2     rsvg-1                  pngquant-2")
foreach(miss IN LISTS misses)
  separate_arguments(fields UNIX_COMMAND "${miss}")
  list(GET fields 0 what)
  list(GET fields 1 zoom)
  list(GET fields 2 rsvg_version)
  list(GET fields 3 quantising)
  if(what STREQUAL "svg-content")
    write_tile(4)
  endif()
  set(out ${WORK}/miss/${what})
  if(quantising STREQUAL "plain")
    render(${out} "${cache}" ${zoom} ${rsvg_version} BROKEN)
  else()
    render(${out} "${cache}" ${zoom} ${rsvg_version} QUANTISED ${quantising} BROKEN)
  endif()
  write_tile(3)
  if(status EQUAL 0 OR NOT errors MATCHES "broken-tool failed")
    message(FATAL_ERROR "a change of ${what} was taken from the cache (${status}):\n${errors}")
  endif()
  if(EXISTS ${out}.png)
    message(FATAL_ERROR "a failed rendering left ${out}.png")
  endif()
  cache_entries(after)
  if(NOT after STREQUAL entries)
    message(FATAL_ERROR "a failed rendering changed the cache: ${after}")
  endif()
endforeach()
# A style sheet (the tiles' leaves out their background) decides the rendering too, by its
# content: a rendering with one misses the one without, and one whose sheet has changed misses
# the one with the sheet as it was.
set(sheet "${WORK}/sheet.css")
file(WRITE "${sheet}" "circle { display: none; }\n")
render(${WORK}/miss/stylesheet "${cache}" 2 rsvg-1 STYLESHEET ${sheet} BROKEN)
if(status EQUAL 0 OR NOT errors MATCHES "broken-tool failed")
  message(FATAL_ERROR "a rendering with a style sheet was taken from the cache (${status})")
endif()
render(${WORK}/sheet/hidden "${cache}" 2 rsvg-1 STYLESHEET ${sheet})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the rendering with a style sheet failed (${status}):\n${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files ${WORK}/sheet/hidden.png
                        ${WORK}/fresh/plain-2x.png RESULT_VARIABLE differ)
if(differ EQUAL 0)
  message(FATAL_ERROR "the style sheet left the rendering as it was")
endif()
render(${WORK}/sheet/again "${cache}" 2 rsvg-1 STYLESHEET ${sheet} BROKEN)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the rendering with the same style sheet missed the cache:\n${errors}")
endif()
expect_same_file(${WORK}/sheet/hidden.png ${WORK}/sheet/again.png)
file(WRITE "${sheet}" "rect { display: none; }\n")
render(${WORK}/miss/changed-sheet "${cache}" 2 rsvg-1 STYLESHEET ${sheet} BROKEN)
if(status EQUAL 0 OR NOT errors MATCHES "broken-tool failed")
  message(FATAL_ERROR "a rendering with a changed style sheet was taken from the cache")
endif()
message(STATUS "The picture cache gives the pictures rendered without it, and misses on changes")

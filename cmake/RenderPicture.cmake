# Renders one picture of art/ at build time (art/CMakeLists.txt):
#   cmake -DSVG=<file.svg> -DZOOM=<n> -DOUTPUT=<file.png>
#         -DRSVG_CONVERT=<program> -DRSVG_CONVERT_VERSION=<its --version>
#         [-DSTYLESHEET=<file.css>]
#         [-DRENDERED=<file.png> -DPNGQUANT=<program> -DPNGQUANT_VERSION=<its --version>]
#         -P RenderPicture.cmake
# rsvg-convert renders SVG at ZOOM times its size (with the user style sheet STYLESHEET
# applied, when given) into OUTPUT or, when RENDERED is given, into
# RENDERED, which pngquant then brings to 256 colours in OUTPUT: Floyd-Steinberg dithering at
# pngquant's slowest, best speed, which gives the same bytes on every run. A failing tool
# fails the build and leaves no OUTPUT behind.
#
# The picture cache: when the environment variable PLIMBO_ART_CACHE names a folder (by its
# full path) at build time, each rendering and each quantising is kept there as <key>.png and
# taken from there by every build folder that needs it again; ./test.sh sets it, so that its
# build folders render the pictures once. The key is the SHA-256 of all that decides the
# result: the SVG file's content, the zoom, the tools' versions and options, and for the
# quantising the key of the rendering it starts from (and the style sheet's content). The fonts and the tools' libraries are
# not in it, as the build folder's own pictures do not follow them either: remove the cache
# after upgrading them. Entries are written under a name of their own in the cache folder and
# renamed into place, so that builds running at once never see half a file. A cache that
# cannot be written costs only the time: the picture is rendered as without one.
foreach(var SVG ZOOM OUTPUT RSVG_CONVERT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RenderPicture.cmake needs -D${var}=...")
  endif()
endforeach()
if(DEFINED RENDERED AND NOT DEFINED PNGQUANT)
  message(FATAL_ERROR "RenderPicture.cmake needs -DPNGQUANT=... with -DRENDERED=...")
endif()

set(rsvg_options --zoom=${ZOOM})
set(stylesheet_hash "")
if(DEFINED STYLESHEET)
  list(APPEND rsvg_options --stylesheet=${STYLESHEET})
  file(SHA256 "${STYLESHEET}" stylesheet_hash)
endif()
set(pngquant_options --speed 1 --strip --force)
set(colours 256)

set(cache "$ENV{PLIMBO_ART_CACHE}")
if(NOT cache STREQUAL "")
  if(NOT IS_ABSOLUTE "${cache}")
    message(FATAL_ERROR "PLIMBO_ART_CACHE must name the cache folder by its full path, not "
                        "\"${cache}\"")
  endif()
  if(RSVG_CONVERT_VERSION STREQUAL "" OR (DEFINED RENDERED AND PNGQUANT_VERSION STREQUAL ""))
    # A key without the version would outlive an upgrade of the tool.
    message(WARNING "The renderers' versions are unknown: ${SVG} is rendered without the "
                    "picture cache")
    set(cache "")
  endif()
endif()

# Removes what a failed step may have left in OUTPUT and fails the build.
function(plimbo_step_failed output what)
  file(REMOVE "${output}")
  message(FATAL_ERROR "${what}")
endfunction()

# Makes OUTPUT: a copy of the cache's entry KEY when it has one, otherwise by the command
# after KEY, whose result then becomes the entry.
function(plimbo_cached_step key output)
  set(entry "${cache}/${key}.png")
  if(NOT cache STREQUAL "" AND EXISTS "${entry}")
    file(COPY_FILE "${entry}" "${output}" RESULT copied)
    if(copied EQUAL 0)
      return()
    endif()
    message(WARNING "The picture cache cannot give ${entry} (${copied}): rendering anew")
  endif()

  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${output}")
    list(GET ARGN 0 program)
    get_filename_component(program "${program}" NAME)
    plimbo_step_failed("${output}" "${program} failed (${status}) on ${SVG}")
  endif()

  if(cache STREQUAL "")
    return()
  endif()
  string(RANDOM LENGTH 12 tag)
  set(partial "${entry}.${tag}.partial")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${cache}"
                  RESULT_VARIABLE made ERROR_QUIET)
  if(made EQUAL 0)
    file(COPY_FILE "${output}" "${partial}" RESULT stored)
  else()
    set(stored "cannot make the folder")
  endif()
  if(stored EQUAL 0)
    file(RENAME "${partial}" "${entry}" RESULT stored)
  endif()
  if(NOT stored EQUAL 0)
    file(REMOVE "${partial}")
    message(WARNING "The picture cache cannot keep ${entry} (${stored})")
  endif()
endfunction()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(SHA256 "${SVG}" svg_hash)
# The style sheet by its content, not its path: build folders share the cache.
set(key_options --zoom=${ZOOM})
if(DEFINED STYLESHEET)
  list(APPEND key_options --stylesheet=${stylesheet_hash})
endif()
string(SHA256 rendering_key
       "rsvg-convert\n${RSVG_CONVERT_VERSION}\n${key_options}\n${svg_hash}\n")
if(NOT DEFINED RENDERED)
  plimbo_cached_step(${rendering_key} "${OUTPUT}"
                     "${RSVG_CONVERT}" ${rsvg_options} "--output=${OUTPUT}" "${SVG}")
  return()
endif()

get_filename_component(rendered_folder "${RENDERED}" DIRECTORY)
file(MAKE_DIRECTORY "${rendered_folder}")
plimbo_cached_step(${rendering_key} "${RENDERED}"
                   "${RSVG_CONVERT}" ${rsvg_options} "--output=${RENDERED}" "${SVG}")
string(SHA256 quantising_key
       "pngquant\n${PNGQUANT_VERSION}\n${pngquant_options}\n${colours}\n${rendering_key}\n")
plimbo_cached_step(${quantising_key} "${OUTPUT}"
                   "${PNGQUANT}" ${pngquant_options} --output "${OUTPUT}" ${colours} -- "${RENDERED}")

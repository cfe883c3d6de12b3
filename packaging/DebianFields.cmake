# Run by CPack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): adds to each package
# the control fields CPack cannot write, and makes the package again with them.
#   Multi-Arch   CPACK_PLIMBO_<COMPONENT>_MULTI_ARCH
#   Built-Using  the source packages, at their installed versions, of the files named in
#                CPACK_PLIMBO_<COMPONENT>_BUILT_FROM: the works built into the package
# The component of a package is found by its name (CPACK_DEBIAN_<COMPONENT>_PACKAGE_NAME).

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND dpkg-deb --field ${deb} Package OUTPUT_VARIABLE name
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(component)
  foreach(candidate IN ITEMS PROGRAM DATA)
    if(name STREQUAL "${CPACK_DEBIAN_${candidate}_PACKAGE_NAME}")
      set(component ${candidate})
    endif()
  endforeach()
  if(NOT component)
    message(FATAL_ERROR "No component makes the package ${name}")
  endif()

  set(fields)
  if(CPACK_PLIMBO_${component}_MULTI_ARCH)
    string(APPEND fields "Multi-Arch: ${CPACK_PLIMBO_${component}_MULTI_ARCH}\n")
  endif()
  set(sources)
  foreach(file IN LISTS CPACK_PLIMBO_${component}_BUILT_FROM)
    file(REAL_PATH ${file} real)
    # "package: /path", or "package:arch: /path" for a package of one architecture.
    execute_process(COMMAND dpkg-query --search ${real} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)")
      message(WARNING "${file}, built into ${name}, belongs to no Debian package: the package "
                      "does not name where it came from")
      continue()
    endif()
    execute_process(
      COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})"
              ${CMAKE_MATCH_1}
      OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND sources "${source}")
  endforeach()
  if(sources)
    list(REMOVE_DUPLICATES sources)
    list(SORT sources)
    list(JOIN sources ", " built_using)
    string(APPEND fields "Built-Using: ${built_using}\n")
  endif()
  if(NOT fields)
    continue()
  endif()

  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(STRIP "${control}" control)  # CPack ends it with an empty line
  string(APPEND control "\n${fields}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
  string(STRIP "${fields}" said)
  string(REPLACE "\n" "; " said "${said}")
  message(STATUS "${name}: ${said}")
endforeach()

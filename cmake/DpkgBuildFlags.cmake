# Debian's build flags, from dpkg-buildflags, as a Debian package is built: hardening (fortified
# string and memory functions, the stack protector, relocations read-only and bound at start,
# a position-independent program) and paths that do not depend on the build folder. Every
# hardening feature is asked for unless DEB_BUILD_MAINT_OPTIONS says otherwise. The flags come
# before the build type's own, as CXXFLAGS and LDFLAGS from the environment would.
find_program(PLIMBO_DPKG_BUILDFLAGS_TOOL dpkg-buildflags
             DOC "dpkg-buildflags (Debian package dpkg-dev)" REQUIRED)
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(plimbo_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(plimbo_maint_options hardening=+all)
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Run in the source folder: the flags map its path away.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${plimbo_maint_options}
            ${PLIMBO_DPKG_BUILDFLAGS_TOOL} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE plimbo_dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(PREPEND CMAKE_CXX_FLAGS "${plimbo_dpkg_CPPFLAGS} ${plimbo_dpkg_CXXFLAGS} ")
foreach(kind EXE SHARED MODULE)
  string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${plimbo_dpkg_LDFLAGS} ")
endforeach()
message(STATUS "Debian's build flags: ${plimbo_dpkg_CPPFLAGS} ${plimbo_dpkg_CXXFLAGS}; "
               "linking: ${plimbo_dpkg_LDFLAGS}")

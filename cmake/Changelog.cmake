# The game's version and releases, from debian/changelog, the one place they are written:
#   PLIMBO_VERSION          the newest entry's version, as the package has it (0.2)
#   PLIMBO_RELEASE_MONTH    the newest entry's month and year (January 2027), for the manual page
#   PLIMBO_METAINFO_RELEASES  <release> elements of every entry, newest first, for the metadata
# Read before project(), whose VERSION it gives.
set(plimbo_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${plimbo_changelog})
file(STRINGS ${plimbo_changelog} plimbo_changelog_lines)

set(plimbo_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(plimbo_month_names January February March April May June July August September October
    November December)
set(PLIMBO_VERSION)
set(PLIMBO_METAINFO_RELEASES)
set(plimbo_entry_version)
foreach(line IN LISTS plimbo_changelog_lines)
  if(line MATCHES "^plimbo \\(([^)]+)\\) ")
    set(plimbo_entry_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9:]+) ")
    if(NOT plimbo_entry_version)
      message(FATAL_ERROR "${plimbo_changelog}: a trailer line without its entry: ${line}")
    endif()
    list(FIND plimbo_months ${CMAKE_MATCH_2} month)
    math(EXPR month_number "${month} + 1")
    string(LENGTH "${CMAKE_MATCH_1}" day_digits)
    set(day ${CMAKE_MATCH_1})
    if(day_digits EQUAL 1)
      set(day 0${day})
    endif()
    if(month_number LESS 10)
      set(month_number 0${month_number})
    endif()
    set(date ${CMAKE_MATCH_3}-${month_number}-${day})
    if(NOT PLIMBO_VERSION)
      set(PLIMBO_VERSION ${plimbo_entry_version})
      list(GET plimbo_month_names ${month} month_name)
      set(PLIMBO_RELEASE_MONTH "${month_name} ${CMAKE_MATCH_3}")
    endif()
    string(APPEND PLIMBO_METAINFO_RELEASES
           "\n    <release version=\"${plimbo_entry_version}\" date=\"${date}\"/>")
    set(plimbo_entry_version)
  endif()
endforeach()
if(NOT PLIMBO_VERSION OR NOT PLIMBO_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "${plimbo_changelog}: no entry with a version of numbers and dots "
                      "(${PLIMBO_VERSION})")
endif()


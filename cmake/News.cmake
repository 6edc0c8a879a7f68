# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Reads NEWS, one section per version, newest first:
#
#   Ondavel 1.1.1 (2026-12-15)
#
#     * What changed, wrapped
#       on lines indented by four spaces.
#
# and gives the same history in two forms: a Debian changelog (ONDAVEL_DEBIAN_CHANGELOG) and
# AppStream <release> elements (ONDAVEL_APPSTREAM_RELEASES). The newest section must be the
# project's version, so that the version stays written in one place.

# Day of the week for a date, as Debian's changelog writes it (Sakamoto's method).
function(ondavel_week_day year month day out)
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR number "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(names Sun Mon Tue Wed Thu Fri Sat)
    list(GET names ${number} name)
    set(${out} ${name} PARENT_SCOPE)
endfunction()

function(ondavel_xml_escape text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(ondavel_read_news news_file maintainer)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news_file})
    file(READ ${news_file} text)
    # Semicolons would split CMake's lists: carried through as a character NEWS never holds.
    string(ASCII 1 semicolon)
    string(REPLACE ";" "${semicolon}" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")

    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(changelog "")
    set(releases "")
    set(version "")
    set(item "")
    set(line_number 0)
    # An empty line at the end closes the last section.
    foreach(line IN LISTS lines ITEMS "")
        math(EXPR line_number "${line_number} + 1")
        if(line MATCHES "^    +(.*)$" AND NOT item STREQUAL "")
            string(APPEND item " ${CMAKE_MATCH_1}")
            string(APPEND changelog "${line}\n")
            continue()
        endif()
        if(NOT item STREQUAL "")
            ondavel_xml_escape("${item}" item)
            string(APPEND releases "          <li>${item}</li>\n")
            set(item "")
        endif()
        if(line MATCHES "^Ondavel ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
            set(heading_version ${CMAKE_MATCH_1})
            set(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
            set(year ${CMAKE_MATCH_2})
            set(day_digits ${CMAKE_MATCH_4})
            # Without leading zeros: math() reads them as octal.
            string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_3}")
            string(REGEX REPLACE "^0" "" day "${day_digits}")
            if(NOT version STREQUAL "")
                string(APPEND changelog "${trailer}")
                string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
            elseif(NOT heading_version STREQUAL PROJECT_VERSION)
                message(FATAL_ERROR "NEWS begins with version ${heading_version}, but the project's "
                                    "version is ${PROJECT_VERSION}: one of them is out of date.")
            endif()
            set(version ${heading_version})
            ondavel_week_day(${year} ${month} ${day} week_day)
            math(EXPR month_index "${month} - 1")
            list(GET months ${month_index} month_name)
            string(APPEND changelog "ondavel (${version}) unstable; urgency=medium\n\n")
            set(trailer "\n -- ${maintainer}  ${week_day}, ${day_digits} ${month_name} ${year} 12:00:00 +0000\n\n")
            string(APPEND releases "    <release version=\"${version}\" date=\"${date}\">\n"
                                   "      <description>\n        <ul>\n")
        elseif(line MATCHES "^  \\* (.+)$" AND NOT version STREQUAL "")
            set(item "${CMAKE_MATCH_1}")
            string(APPEND changelog "${line}\n")
        elseif(NOT line STREQUAL "")
            message(FATAL_ERROR "${news_file}:${line_number}: neither a version heading "
                                "(\"Ondavel X.Y.Z (YYYY-MM-DD)\") nor an entry (\"  * text\").")
        endif()
    endforeach()
    if(version STREQUAL "")
        message(FATAL_ERROR "${news_file} holds no version.")
    endif()
    string(APPEND changelog "${trailer}")
    string(STRIP "${changelog}" changelog)
    string(APPEND releases "        </ul>\n      </description>\n    </release>")
    string(STRIP "${releases}" releases)
    string(REPLACE "${semicolon}" ";" changelog "${changelog}")
    string(REPLACE "${semicolon}" ";" releases "${releases}")
    set(ONDAVEL_DEBIAN_CHANGELOG "${changelog}\n" PARENT_SCOPE)
    set(ONDAVEL_APPSTREAM_RELEASES "${releases}" PARENT_SCOPE)
endfunction()

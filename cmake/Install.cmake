# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installing Ondavel as a desktop program, and its Debian package (cpack -G DEB).

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)

set(ONDAVEL_DATA ${PROJECT_SOURCE_DIR}/data)
set(ONDAVEL_MAINTAINER "The Ondavel developers <maintainers@ondavel.org>")
set(ONDAVEL_HOMEPAGE https://ondavel.org/)
set(ONDAVEL_APPSTREAM_ID org.ondavel.Ondavel)
set(ONDAVEL_DESKTOP_ID ondavel.desktop)
set(ONDAVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ondavel)

# The programs the package installs, each with its man page data/man/<program>.1.in. All but the
# window program, which takes no options, answer --version; a test checks that they give the
# project's version.
set(ONDAVEL_PROGRAMS ondavel ondavel-cli ondavel-mqtt ondavel-virtual-board)
set(ONDAVEL_PROGRAMS_WITH_VERSION ondavel-cli ondavel-mqtt ondavel-virtual-board)

# Bash completions, one file per program, named after it.
file(GLOB ONDAVEL_BASH_COMPLETIONS CONFIGURE_DEPENDS ${ONDAVEL_DATA}/bash-completion/*)

install(TARGETS ${ONDAVEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ONDAVEL_DATA}/${ONDAVEL_DESKTOP_ID}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ONDAVEL_DATA}/icons/ondavel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(png ${ONDAVEL_ICON_PNGS})
    string(REGEX REPLACE ".*/ondavel-([0-9]+)\\.png$" "\\1" size ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ondavel.png)
endforeach()
install(FILES ${ONDAVEL_BASH_COMPLETIONS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# ondavel-mqtt as a service, one instance per board, and the example of its settings.
install(FILES ${ONDAVEL_DATA}/systemd/ondavel-mqtt@.service DESTINATION lib/systemd/system)
install(FILES ${ONDAVEL_DATA}/mqtt-example.conf DESTINATION ${ONDAVEL_DOC_DIR}/examples
        RENAME mqtt.conf)

# NEWS gives the package's changelog and the software centres' release list.
ondavel_read_news(${PROJECT_SOURCE_DIR}/NEWS "${ONDAVEL_MAINTAINER}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
     CONTENT "${ONDAVEL_DEBIAN_CHANGELOG}")
configure_file(${ONDAVEL_DATA}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright DESTINATION ${ONDAVEL_DOC_DIR})

# The AppStream metadata, for software centres.
set(ONDAVEL_APPSTREAM_BINARIES "")
foreach(program ${ONDAVEL_PROGRAMS})
    string(APPEND ONDAVEL_APPSTREAM_BINARIES "    <binary>${program}</binary>\n")
endforeach()
string(STRIP "${ONDAVEL_APPSTREAM_BINARIES}" ONDAVEL_APPSTREAM_BINARIES)
string(PREPEND ONDAVEL_APPSTREAM_BINARIES "    ")
set(ONDAVEL_METAINFO ${ONDAVEL_APPSTREAM_ID}.metainfo.xml)
configure_file(${ONDAVEL_DATA}/${ONDAVEL_METAINFO}.in ${CMAKE_CURRENT_BINARY_DIR}/${ONDAVEL_METAINFO}
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ONDAVEL_METAINFO}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages carry the version; they and the changelog are gzipped as Debian expects when gzip
# is there.
find_program(ONDAVEL_GZIP gzip)
function(ondavel_compressed file out)
    if(ONDAVEL_GZIP)
        get_filename_component(folder ${file} DIRECTORY)
        get_filename_component(name ${file} NAME)
        add_custom_command(
            OUTPUT ${file}.gz
            COMMAND ${ONDAVEL_GZIP} -9nc ${name} > ${name}.gz
            WORKING_DIRECTORY ${folder}
            DEPENDS ${file}
            VERBATIM)
        set(${out} ${file}.gz PARENT_SCOPE)
    else()
        set(${out} ${file} PARENT_SCOPE)
    endif()
endfunction()

set(ONDAVEL_MAN_PAGES)
foreach(program ${ONDAVEL_PROGRAMS})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
    configure_file(${ONDAVEL_DATA}/man/${program}.1.in ${page} @ONLY)
    ondavel_compressed(${page} page)
    list(APPEND ONDAVEL_MAN_PAGES ${page})
endforeach()
ondavel_compressed(${CMAKE_CURRENT_BINARY_DIR}/doc/changelog ONDAVEL_CHANGELOG)
add_custom_target(ondavel_packaged_docs ALL DEPENDS ${ONDAVEL_MAN_PAGES} ${ONDAVEL_CHANGELOG})
install(FILES ${ONDAVEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ONDAVEL_CHANGELOG} DESTINATION ${ONDAVEL_DOC_DIR})

if(BUILD_TESTING)
    foreach(program ${ONDAVEL_PROGRAMS_WITH_VERSION})
        add_test(NAME version_${program} COMMAND ${program} --version)
        string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
        set_tests_properties(version_${program} PROPERTIES
            PASS_REGULAR_EXPRESSION "^${program} ${version_pattern}\n$")
    endforeach()
    ondavel_sanitize_tests()
endif()

# The Debian package. Its version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondavel)
set(CPACK_PACKAGE_VENDOR "The Ondavel developers")
set(CPACK_PACKAGE_CONTACT "${ONDAVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ONDAVEL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "commande d'une carte de dix sorties par liaison série")
# Debian wants the long description in lines of under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Ondavel commande une carte de dix sorties numériques, « Voie 1 » à « Voie 10 »,"
    "par un port série (RS-232, 9600 bauds 8N1 par défaut). Les sorties se règlent"
    "à la main ou par un séquenceur de 1024 pas, joué en continu ou pas à pas et"
    "enregistré dans un petit fichier texte. La carte acquitte chaque trame."
    ""
    "ondavel-cli commande la même carte et lit les mêmes fichiers depuis un"
    "terminal ou un script. ondavel-mqtt relie une carte à un broker MQTT pour la"
    "domotique (Home Assistant) et les tableaux de bord, comme service systemd."
    "Le paquet contient aussi ondavel-virtual-board, une carte virtuelle sur un"
    "pseudo-terminal pour essayer sans le matériel.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The Qt libraries come from the programs' own links; the X11 platform plugin and the font
# the window was laid out for are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Qt's own French (file dialogs, standard buttons); without it those stay in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

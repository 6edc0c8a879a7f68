# Installing Ondavel as a desktop program, and its Debian package (cpack -G DEB).

include(GNUInstallDirs)

set(ONDAVEL_DATA ${PROJECT_SOURCE_DIR}/data)
file(GLOB ONDAVEL_ICON_PNGS CONFIGURE_DEPENDS ${ONDAVEL_DATA}/icons/png/ondavel-*.png)

# The icon is also built into the program, so that its window shows it when run from the
# build tree as well as when installed.
foreach(png ${ONDAVEL_ICON_PNGS})
    get_filename_component(png_name ${png} NAME)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${png_name})
endforeach()
qt_add_resources(ondavel ondavel_icon PREFIX /icons FILES ${ONDAVEL_ICON_PNGS})

install(TARGETS ondavel ondavel-virtual-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ONDAVEL_DATA}/ondavel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ONDAVEL_DATA}/icons/ondavel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(png ${ONDAVEL_ICON_PNGS})
    string(REGEX REPLACE ".*/ondavel-([0-9]+)\\.png$" "\\1" size ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ondavel.png)
endforeach()

# Man pages carry the version; they are gzipped as Debian expects when gzip is there.
find_program(ONDAVEL_GZIP gzip)
set(ONDAVEL_MAN_PAGES)
foreach(page ondavel.1 ondavel-virtual-board.1 ondavel-cli.1)
    configure_file(${ONDAVEL_DATA}/man/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/man/${page} @ONLY)
    if(ONDAVEL_GZIP)
        add_custom_command(
            OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
            COMMAND ${ONDAVEL_GZIP} -9nc ${page} > ${page}.gz
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man
            DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${page}
            VERBATIM)
        list(APPEND ONDAVEL_MAN_PAGES ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    else()
        list(APPEND ONDAVEL_MAN_PAGES ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
    endif()
endforeach()
add_custom_target(ondavel_man_pages ALL DEPENDS ${ONDAVEL_MAN_PAGES})
install(FILES ${ONDAVEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The command-line program and its bash completion (found by bash-completion from its name).
install(TARGETS ondavel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ONDAVEL_DATA}/bash-completion/ondavel-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondavel)
set(CPACK_PACKAGE_VENDOR Ondavel)
set(CPACK_PACKAGE_CONTACT "Ondavel <ondavel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "commande d'une carte de dix sorties par liaison série")
# Debian wants the long description in lines of under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Ondavel commande une carte de dix sorties numériques, « Voie 1 » à « Voie 10 »,"
    "par un port série (RS-232, 9600 bauds 8N1 par défaut). Les sorties se règlent"
    "à la main ou par un séquenceur de 1024 pas, joué en continu ou pas à pas et"
    "enregistré dans un petit fichier texte. La carte acquitte chaque trame."
    ""
    "Le paquet contient aussi ondavel-virtual-board, une carte virtuelle sur un"
    "pseudo-terminal pour essayer le programme sans le matériel.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The Qt libraries come from the programs' own links; the X11 platform plugin and the font
# the window was laid out for are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Qt's own French (file dialogs, standard buttons); without it those stay in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

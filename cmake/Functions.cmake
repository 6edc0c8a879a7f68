# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The functions the folders' CMakeLists.txt share.

# The warnings every target of ours is built with, which the build keeps free of.
function(ondavel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()

# Each layer's headers are reached as "<layer>/Name.h" through an include root of its own that
# holds that layer alone, so that a lower layer cannot even find a header of a higher one.
function(ondavel_layer_includes target layer)
    set(root ${CMAKE_BINARY_DIR}/layers/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# The program's icon in its PNG sizes (cmake/Install.cmake installs them too).
file(GLOB ONDAVEL_ICON_PNGS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/png/ondavel-*.png)
# Built into a target as the resources ":/icons/<name>.png". Called from the folder that adds the
# target: a resource's alias is a property of the source in that folder.
function(ondavel_icon_resources target resource)
    foreach(png ${ONDAVEL_ICON_PNGS})
        get_filename_component(png_name ${png} NAME)
        set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${png_name})
    endforeach()
    qt_add_resources(${target} ${resource} PREFIX /icons FILES ${ONDAVEL_ICON_PNGS})
endfunction()

# A test or a benchmark that runs built programs: each is built first, and its path given to the
# code as a macro named after it (ondavel-cli: ONDAVEL_CLI, ondavel-mqtt: ONDAVEL_MQTT…).
function(ondavel_runs_programs target)
    foreach(program ${ARGN})
        string(TOUPPER ${program} macro)
        string(REPLACE "-" "_" macro ${macro})
        target_compile_definitions(${target} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
        add_dependencies(${target} ${program})
    endforeach()
endfunction()

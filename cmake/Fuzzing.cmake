# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# -DONDAVEL_FUZZ=ON with CMAKE_CXX_COMPILER=clang++: one libFuzzer program per fuzz/<name>.cpp,
# named fuzz_<name>, built by the target "fuzzers" (fuzz/run.sh builds and runs them). They
# call only the widget-free logic, so only that is compiled, with coverage and sanitizers.
option(ONDAVEL_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang++)" OFF)

if(ONDAVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ONDAVEL_FUZZ needs clang++ (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(ONDAVEL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                                -fno-omit-frame-pointer -g)

    # The core library, the daemon's command rules and the command line's parser, built again
    # here with the fuzzer's coverage.
    foreach(fuzzed ondavel_core ondavel_mqtt_commands ondavel_cli)
        target_compile_options(${fuzzed} PRIVATE -fsanitize=fuzzer-no-link ${ONDAVEL_FUZZ_SANITIZERS})
    endforeach()

    add_custom_target(fuzzers)
    file(GLOB ONDAVEL_FUZZERS CONFIGURE_DEPENDS fuzz/*.cpp)
    foreach(fuzz_source ${ONDAVEL_FUZZERS})
        get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
        add_executable(fuzz_${fuzz_name} EXCLUDE_FROM_ALL ${fuzz_source})
        set_target_properties(fuzz_${fuzz_name} PROPERTIES AUTOMOC OFF)
        target_link_libraries(fuzz_${fuzz_name} PRIVATE ondavel_core ondavel_mqtt_commands)
        ondavel_warnings(fuzz_${fuzz_name})
        target_compile_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer
                               ${ONDAVEL_FUZZ_SANITIZERS})
        target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer ${ONDAVEL_FUZZ_SANITIZERS})
        add_dependencies(fuzzers fuzz_${fuzz_name})
    endforeach()
    # The parser comes with the command table, whose commands open the port.
    target_link_libraries(fuzz_command_line PRIVATE ondavel_cli)
endif()

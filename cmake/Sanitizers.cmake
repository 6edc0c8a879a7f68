# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# -DONDAVEL_SANITIZE=ON: the whole tree (program, tools, tests, benchmarks) built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any finding ends the process, so a test
# that trips one fails instead of printing a warning nobody reads.
option(ONDAVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ONDAVEL_SANITIZE)
    set(ONDAVEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                                -fno-omit-frame-pointer)
    add_compile_options(${ONDAVEL_SANITIZER_FLAGS})
    add_link_options(${ONDAVEL_SANITIZER_FLAGS})
    # With the sanitizers' instrumentation, GCC's analysis of uninitialized uses warns on sound
    # copies of std::optional; the Release build, analysed without it, keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

# A report with the whole call chain, not only the line that tripped: called at the end of each
# folder that adds tests, for the tests of that folder.
function(ondavel_sanitize_tests)
    if(NOT ONDAVEL_SANITIZE)
        return()
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
    endif()
endfunction()

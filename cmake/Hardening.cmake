# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The hardening Debian builds its own packages with (dpkg-buildflags): checked buffer functions,
# stack protector, and a read-only relocation table resolved at start-up. Not with the
# sanitizers, which do their own checking and do not mix with the checked functions.
if(NOT ONDAVEL_SANITIZE AND NOT ONDAVEL_FUZZ)
    # The checked functions need optimisation.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

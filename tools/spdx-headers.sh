#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Gives every tracked file that has no copyright and licence header the project's one, in the
# comment style of its kind, so that `reuse lint` passes. Files that cannot hold a comment are
# covered by .reuse/dep5 instead and left alone. Running it again changes nothing.
# Usage: tools/spdx-headers.sh   (needs reuse: apt-get install reuse)
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"

holder="The Ondavel developers"
year=2026

# REUSE-IgnoreStart
annotate() {
    local style=$1 licence=$2
    shift 2
    reuse annotate --copyright "$holder" --year "$year" --license "$licence" --style "$style" \
        --skip-existing "$@" >/dev/null
}

# Headers reuse would put in a separate .license file (SVG) or has no comment style for (roff),
# written here: after the XML declaration, or at the top.
header_lines() {
    printf '%sSPDX-FileCopyrightText: %s %s%s\n' "$1" "$year" "$holder" "$2"
    printf '%sSPDX-License-Identifier: GPL-3.0-or-later%s\n' "$1" "$2"
}
insert_header() {
    local file=$1 open=$2 close=$3
    grep -q 'SPDX-License-Identifier:' "$file" && return
    {
        if head -n1 "$file" | grep -q '^<?xml'; then
            head -n1 "$file"
            header_lines "$open" "$close"
            tail -n +2 "$file"
        else
            header_lines "$open" "$close"
            cat "$file"
        fi
    } >"$file.spdx-tmp"
    chmod --reference="$file" "$file.spdx-tmp"
    mv "$file.spdx-tmp" "$file"
}
# REUSE-IgnoreEnd

# One reuse run per comment style: it takes a while to start.
c_files=() html_files=() hash_files=() metainfo_files=() unknown=()
while IFS= read -r -d '' file; do
    case "$file" in
    # Covered by .reuse/dep5, or licence texts themselves.
    LICENSES/* | .reuse/* | *.png | fuzz/corpus/* | tools/debian-packages*.txt | NEWS | \
        data/copyright.in | *.json) ;;
    # The AppStream metadata is under CC0, as software centres require.
    *.metainfo.xml | *.metainfo.xml.in) metainfo_files+=("$file") ;;
    *.cpp | *.h) c_files+=("$file") ;;
    *.md | *.xml | *.xml.in) html_files+=("$file") ;;
    *.svg) insert_header "$file" '<!-- ' ' -->' ;;
    *.1 | *.1.in) insert_header "$file" '.\" ' '' ;;
    CMakeLists.txt | *.cmake | *.sh | .ci/* | .clang-format | .gitignore | .gitattributes | \
        *.desktop | *.toml | *.yml | *.yaml | *.py | *.bash | *bash-completion/* | *completions/*)
        hash_files+=("$file") ;;
    *) grep -q 'SPDX-License-Identifier:' "$file" || unknown+=("$file") ;;
    esac
done < <(git ls-files -z)

((${#c_files[@]})) && annotate c GPL-3.0-or-later "${c_files[@]}"
((${#html_files[@]})) && annotate html GPL-3.0-or-later "${html_files[@]}"
((${#hash_files[@]})) && annotate python GPL-3.0-or-later "${hash_files[@]}"
((${#metainfo_files[@]})) && annotate html CC0-1.0 "${metainfo_files[@]}"

if ((${#unknown[@]})); then
    echo "No comment style known for these files; add their kind to $0, or list them in" >&2
    echo ".reuse/dep5 if they cannot hold a comment:" >&2
    printf '  %s\n' "${unknown[@]}" >&2
    exit 1
fi

#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the fuzz targets and runs each for the given time, one after the other.
# Usage: fuzz/run.sh [seconds-per-target] [build-dir] [target ...]
# Inputs found on the way go to <build-dir>/fuzz-corpus/<target>; an input that breaks a
# target is saved as <build-dir>/fuzz-findings/<target>-crash-... and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd fuzz && ls *.cpp | sed 's/\.cpp$//'))

cmake -S . -B "$build" -DONDAVEL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers -j"$(nproc)"

# Room for a file one record past the largest valid one, and for a command payload or a line of
# SCPI past the longest taken; a typed text needs far less.
max_len() {
    case "$1" in
    sequence_file) echo 12300 ;;
    command_payload | scpi_line) echo 5000 ;;
    *) echo 1024 ;;
    esac
}

for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    findings="$build/fuzz-findings"
    mkdir -p "$corpus" "$findings"
    echo "== $target: ${seconds} s"
    # The grown corpus comes first, so the seeds in the tree are only read.
    nice "$build/fuzz_$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
        -max_len="$(max_len "$target")" -artifact_prefix="$findings/$target-" \
        -print_final_stats=1 2>"$build/fuzz-$target.log" ||
        { tail -n 40 "$build/fuzz-$target.log"; exit 1; }
    grep -E '^(#[0-9]+\s+DONE|Done [0-9]+ runs|stat::number_of_executed_units)' \
        "$build/fuzz-$target.log" || true
done

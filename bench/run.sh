#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds in Release, runs every benchmark and prints one table of their figures, with the date and
# the machine they were taken on. Each benchmark's full output is kept in <build-dir>/bench-logs/.
# Usage: bench/run.sh [build-dir]
set -euo pipefail
build=${1:-build}
cmake -S "$(dirname "$0")/.." -B "$build" -DCMAKE_BUILD_TYPE=Release -DONDAVEL_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
logs="$build/bench-logs"
mkdir -p "$logs"
rows=()
failed=0
# The table's order; any other benchmark follows.
order=(startup frame_latency playback_timing cli_playback cli_session sequence_file sudden_death table_editing soak)
benches=()
for name in "${order[@]}"; do benches+=("$build/bench_$name"); done
for bench in "$build"/bench_*; do
    [[ " ${benches[*]} " == *" $bench "* ]] || benches+=("$bench")
done
for bench in "${benches[@]}"; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "running $name ..." >&2
    if ! "$bench" >"$logs/$name.txt" 2>"$logs/$name.err"; then
        echo "$name failed: see $logs/$name.err" >&2
        failed=1
    fi
    while IFS=$'\t' read -r _ measure figure aim; do
        rows+=("| $measure | $figure | $aim |")
    done < <(grep $'^TABLE\t' "$logs/$name.txt" || true)
done

# Where the start-up goes, when valgrind is there to profile it.
if command -v valgrind >/dev/null; then
    echo "running startup-profile.sh ..." >&2
    if "$(dirname "$0")/startup-profile.sh" "$build" >"$logs/startup-profile.txt" 2>&1; then
        while IFS=$'\t' read -r _ measure figure aim; do
            rows+=("| $measure | $figure | $aim |")
        done < <(grep $'^TABLE\t' "$logs/startup-profile.txt" || true)
    else
        echo "startup-profile.sh failed: see $logs/startup-profile.txt" >&2
        failed=1
    fi
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
echo "Taken on $(date -u '+%Y-%m-%d %H:%M UTC'), $cpu, $(nproc) cores," \
    "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $os," \
    "Qt platform $QT_QPA_PLATFORM."
echo
echo "| Measure | Figure | Aim |"
echo "|---|---|---|"
printf '%s\n' "${rows[@]}"
exit $failed

#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Where ondavel's start-up goes, from process start to its first frame (offscreen platform):
# - time: one run under callgrind, stopped at the first frame by the start-up probe; the stages'
#   inclusive instruction counts, turned into milliseconds by their share of the CPU time to the
#   first frame measured without valgrind (median of five runs);
# - memory: the resident size of each mapping (library, font, heap) 0.3 s after the first frame,
#   against the window that shows one label, in KiB.
# Prints the five largest of each, and a TABLE row of each for bench/run.sh.
# Usage: bench/startup-profile.sh [build-dir], a build with -DONDAVEL_BENCH=ON as bench/run.sh
# makes it. Needs valgrind (tools/debian-packages-bench.txt).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
probe=$build/libstartup_probe.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Starts a program with the probe; prints the probe's line (time, CPU us, peak KiB) once the first
# frame is out. With keep=1 the program stays running, its pid in $work/pid.
first_frame() {
    local fifo=$work/fifo
    rm -f "$fifo" && mkfifo "$fifo"
    local settings=(LD_PRELOAD="$probe" STARTUP_PROBE_FD=3)
    [ -n "${keep:-}" ] || settings+=(STARTUP_PROBE_EXIT=1)
    env "${settings[@]}" "$@" 3>"$fifo" >/dev/null 2>&1 &
    echo $! >"$work/pid"
    head -n 1 "$fifo"
}

# Resident KiB per mapping name, 0.3 s after the first frame.
resident_by_mapping() {
    keep=1 first_frame "$@" >/dev/null
    sleep 0.3
    local pid
    pid=$(cat "$work/pid")
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6); sub(".*/", "", name) }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) print n "\t" rss[n] }' "/proc/$pid/smaps"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# --- time ---
cpu_us=$(for _ in 1 2 3 4 5; do first_frame "$build/ondavel" | awk '{ print $2 }'; done |
    sort -n | sed -n 3p)
LD_PRELOAD=$probe STARTUP_PROBE_EXIT=1 valgrind --tool=callgrind \
    --callgrind-out-file="$work/callgrind.out" "$build/ondavel" >/dev/null 2>&1 || true
callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" 2>/dev/null >"$work/inclusive"
total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' "$work/inclusive")
# Inclusive instructions of the first function whose name begins with the pattern.
cost() {
    awk -v f="$1" 'index($0, "???:" f) || index($0, ":" f) {
        gsub(",", "", $1); print $1; found = 1; exit } END { if (!found) print 0 }' "$work/inclusive"
}
main=$(cost "main [")
# The font database is first needed while the window is built.
fonts=$(cost "QFontconfigDatabase::populateFontDatabase(")
stages=(
    "loading and linking the libraries, before main|$((total - main))"
    "QApplication (platform plugin, event loop)|$(cost "QApplication::QApplication(")"
    "window icon|$(cost "programIcon(")"
    "Windows style|$(cost "QApplication::setStyle(")"
    "Qt's French translations|$(cost "QTranslator::load(")"
    "the font database (as for any window with text)|$fonts"
    "building the window, the font database apart|$(($(cost "TForm1::TForm1(") - fonts))"
    "  of which loading font engines|$(cost "QFontDatabasePrivate::loadEngine(")"
    "  of which the grid|$(cost "StepGrid::StepGrid(")"
    "  of which narrowing captions|$(cost "narrowCaptionsToFit(")"
    "showing the window (polish, native window)|$(cost "QWidget::show()")"
    "first paint and flush|$(cost "QWidgetRepaintManager::paintAndFlush(")"
)
echo "ondavel, start to first frame: $((total / 1000000)) M instructions," \
    "CPU $(awk -v u="$cpu_us" 'BEGIN { printf "%.1f", u / 1000 }') ms (median of 5)"
for stage in "${stages[@]}"; do
    awk -v s="${stage%|*}" -v ir="${stage#*|}" -v t="$total" -v us="$cpu_us" \
        'BEGIN { ms = ir / t * us / 1000
                 printf "  %-46s %6.1f ms  (%4.1f %%, %5.1f M instructions)\n", s, ms, 100 * ir / t,
                        ir / 1e6
                 if (s !~ /^ /) printf "%.1f\t%s\n", ms, s > "/dev/stderr" }'
done 2>"$work/stages"
time_row=$(sort -t$'\t' -k1,1 -rn "$work/stages" | head -5 |
    awk -F'\t' '{ printf "%s%s %.0f ms", (NR > 1 ? "; " : ""), $2, $1 }')

# --- memory ---
resident_by_mapping "$build/ondavel" | sort >"$work/form"
resident_by_mapping "$build/startup_reference" label | sort >"$work/label"
echo "ondavel against the one-label window, resident KiB 0.3 s after the first frame:"
join -t$'\t' -a1 -a2 -e0 -o 0,1.2,2.2 "$work/form" "$work/label" |
    awk -F'\t' '{ printf "%d\t%s\t%d\t%d\n", $2 - $3, $1, $2, $3 }' | sort -rn >"$work/memory"
awk -F'\t' '{ f += $3; l += $4 } END { printf "  total %d KiB against %d (%+d)\n", f, l, f - l }' \
    "$work/memory"
head -5 "$work/memory" | awk -F'\t' '{ printf "  %-34s %+6d KiB  (%d against %d)\n", $2, $1, $3, $4 }'

printf 'TABLE\t%s\t%s\t%s\n' "Start-up of ondavel, five largest costs to the first frame (offscreen)" \
    "$time_row" "where the time goes"
printf 'TABLE\t%s\t%s\t%s\n' "Start-up of ondavel, five largest memory costs over the one-label window" \
    "$(head -5 "$work/memory" | awk -F'\t' '{ printf "%s%s %+d KiB", (NR > 1 ? "; " : ""), $2, $1 }')" \
    "where the memory goes"

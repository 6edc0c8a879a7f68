#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Starts Ondavel on a virtual X server and saves a screenshot of its window.
# Usage: tools/screenshot.sh [build-dir] [output.png] []
# Needs: xvfb, xdotool, imagemagick (apt-get install xvfb xdotool imagemagick).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
display=:$((90 + RANDOM % 9))
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

"$build/ondavel" &
app=$!
for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name 'Ondavel' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "${window:-}" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "saved $out"

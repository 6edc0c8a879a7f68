#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Ondavel developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Regenerates the icon's PNG sizes from its SVG (needs rsvg-convert: apt-get install librsvg2-bin).
# The PNGs are committed so that building needs nothing beyond Qt.
# Usage: tools/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" ondavel.svg --output "png/ondavel-$size.png"
done
echo "regenerated $(ls png | wc -l) PNG files in data/icons/png"

#!/bin/sh
# Builds tick_counter.hex from tick_counter.c with SDCC (Debian package sdcc);
# SDCC's listings and other outputs stay in a temporary folder.
# usage: examples/tick_counter/build.sh [OUT_DIR]   (default: beside the source)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
sdcc -mmcs51 --code-loc 0 -o "$work/tick_counter.ihx" "$here/tick_counter.c"
packihx "$work/tick_counter.ihx" >"$out/tick_counter.hex" 2>/dev/null

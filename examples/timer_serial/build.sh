#!/bin/sh
# Builds timer_serial.hex from timer_serial.c with SDCC (Debian package sdcc);
# SDCC's listings and other outputs stay in a temporary folder.
# usage: examples/timer_serial/build.sh [OUT_DIR]   (default: beside the source)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
sdcc -mmcs51 --code-loc 0 -o "$work/timer_serial.ihx" "$here/timer_serial.c"
packihx "$work/timer_serial.ihx" >"$out/timer_serial.hex" 2>/dev/null

#!/usr/bin/env bash
# Assembles one 8051 source file with SDCC's assembler into an Intel HEX file.
# Usage: scripts/assemble.sh <source.asm> <output.hex>
set -euo pipefail

source_file=$(realpath "$1")
output=$(realpath -m "$2")
command -v sdas8051 >/dev/null || { echo "sdas8051 not found (Debian package sdcc)" >&2; exit 127; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "${source_file%.*}")
cp "$source_file" "$work/$name.asm"
cd "$work"
sdas8051 -plosgff "$name.rel" "$name.asm"
sdld -i "$name.ihx" "$name.rel" >/dev/null
cp "$name.ihx" "$output"

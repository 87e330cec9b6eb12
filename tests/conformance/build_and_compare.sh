#!/bin/sh
# Builds the C programs (sdcc) or the assembled flag cases (sdas8051 + sdld)
# of a folder into the build tree and compares each in TARNO and s51.
# usage: build_and_compare.sh sdcc|asm SOURCE_DIR OUT_DIR CONFORMANCE_CHECK TARNO
# Exit 77 (skipped) when the SDCC tools are not installed.
set -eu
mode=$1 src=$2 out=$3 check=$4 tarno=$5

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (Debian package sdcc)"
      exit 77
    fi
  done
}

mkdir -p "$out"
programs=""
case $mode in
  sdcc)
    need sdcc
    for c in "$src"/*.c; do
      name=$(basename "$c" .c)
      # --code-loc 0: the program starts at 0000 like the reset vector.
      sdcc -mmcs51 --code-loc 0 --std-c11 -o "$out/$name.ihx" "$c" >"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log"; echo "sdcc failed on $c"; exit 1; }
      programs="$programs $out/$name.ihx"
    done
    ;;
  asm)
    need sdas8051 sdld
    for a in "$src"/*.asm; do
      name=$(basename "$a" .asm)
      sdas8051 -plosgff "$out/$name.rel" "$a" >"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log"; echo "sdas8051 failed on $a"; exit 1; }
      sdld -i "$out/$name.ihx" "$out/$name.rel" >>"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log"; echo "sdld failed on $a"; exit 1; }
      programs="$programs $out/$name.ihx"
    done
    ;;
  *)
    echo "usage: $0 sdcc|asm SOURCE_DIR OUT_DIR CONFORMANCE_CHECK TARNO"
    exit 2
    ;;
esac

# The programs leave their results in the first 32 KB of external data.
# shellcheck disable=SC2086
exec "$check" programs --tarno "$tarno" --work "$out" --window 0000:8000 $programs

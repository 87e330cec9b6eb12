#!/usr/bin/env bash
# src/cpu/paired_opcodes.h against what scripts/choose_pairs.sh writes for
# bench/corpus: a change of the corpus, of the opcode table or of the
# chooser that is not followed by a new header fails here.
# Usage: pairs_current_test.sh <source folder> <tarno binary>
set -u
root=$1
tarno=$2
if ! command -v sdcc >/dev/null; then
    echo "SKIP: sdcc is not installed (Debian package sdcc); the pairs cannot be chosen"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! PAIRS_HEADER="$work/paired_opcodes.h" bash "$root/scripts/choose_pairs.sh" "$tarno" >"$work/out" 2>&1; then
    echo "FAIL: the chooser failed: $(cat "$work/out")" >&2
    exit 1
fi
if ! diff -u "$root/src/cpu/paired_opcodes.h" "$work/paired_opcodes.h" >&2; then
    echo "FAIL: src/cpu/paired_opcodes.h is not what scripts/choose_pairs.sh $tarno gives; run it and commit the header" >&2
    exit 1
fi
echo "PASS: the pairs are current"

#!/usr/bin/env bash
# Every handler of the run loop can be broken on by name in an -O2 -g build:
# each label that the run loop's page names (careful_XX and fast_XX for the
# 256 opcodes, pair_00 to pair_3F, look, selfLoop, wrapped, stopped) is in
# the debug information with an address of its own, which is what gdb's
# `break -function 'tarno::runLoop<tarno::Untimed, tarno::PlainAccess>' -label NAME` stops at. With gdb installed,
# gdb itself is asked for a few of them as well.
# Usage: handler_labels_test.sh OBJECT
set -u
object=${1:?usage: $0 OBJECT}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -f $object ]] || fail "no object at $object"
command -v objdump >/dev/null || fail "objdump is missing (Debian package binutils)"

# The labels that have an address, one a line.
dump=$(objdump --dwarf=info "$object" 2>/dev/null) || fail "objdump could not read $object"
present=$(awk '
    /Abbrev Number:/ { if (label && address) print name; label = /\(DW_TAG_label\)/; name = ""; address = 0; next }
    label && /DW_AT_name/ { name = $NF }
    label && /DW_AT_low_pc/ { address = 1 }
    END { if (label && address) print name }
' <<<"$dump" | sort -u)

expected=(look selfLoop wrapped stopped)
for n in $(seq 0 255); do expected+=("$(printf 'careful_%02X' "$n")" "$(printf 'fast_%02X' "$n")"); done
for n in $(seq 0 63); do expected+=("$(printf 'pair_%02X' "$n")"); done

missing=()
for name in "${expected[@]}"; do
    grep -qxF "$name" <<<"$present" || missing+=("$name")
done
((${#missing[@]} == 0)) || fail "${#missing[@]} labels without an address in the debug information: ${missing[*]:0:12}"

if command -v gdb >/dev/null; then
    for name in fast_E4 careful_80 pair_3F look; do
        out=$(gdb -nx -batch -ex "break -function 'tarno::runLoop<tarno::Untimed, tarno::PlainAccess>' -label $name" "$object" 2>&1)
        grep -q '^Breakpoint 1 at ' <<<"$out" || fail "gdb finds no $name: $out"
    done
else
    echo "gdb is not installed: its own look at the labels is left out"
fi
echo "PASS: ${#expected[@]} handler labels"

#!/usr/bin/env bash
# The README's picture of the screen is what scripts/screen-capture.sh shows
# now: the code block after the line <!-- screen-capture --> in README.md.
# usage: screen_capture_test.sh SOURCE_DIR TARNO
set -u
source_dir=$1
tarno=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
command -v tmux >/dev/null || { echo "tmux not found (Debian package tmux): skipped"; exit 77; }
bash "$source_dir/scripts/screen-capture.sh" "$tarno" >"$scratch/now" 2>"$scratch/err" ||
    { echo "FAIL: scripts/screen-capture.sh failed: $(cat "$scratch/err")" >&2; exit 1; }
awk '/^<!-- screen-capture -->$/ { marked = 1; next }
     marked && /^```/ && !inside { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$source_dir/README.md" >"$scratch/readme"
[[ -s $scratch/readme ]] || { echo "FAIL: README.md has no code block after <!-- screen-capture -->" >&2; exit 1; }
if ! diff -u "$scratch/readme" "$scratch/now" >"$scratch/diff"; then
    echo "FAIL: the README's screen is not what scripts/screen-capture.sh shows now; put its output in the README:" >&2
    cat "$scratch/diff" >&2
    exit 1
fi
echo "the README's screen is current"

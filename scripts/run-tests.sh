#!/usr/bin/env bash
# Runs ctest in a build folder with a temporary folder of its own, and fails
# if any test left a file or folder behind in it: every test removes what it
# made. The leftovers are listed and then removed.
# Usage: run-tests.sh BUILD_DIR [ctest arguments...]
set -u
if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [ctest arguments...]" >&2
    exit 2
fi
build=$1
shift
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && TMPDIR="$scratch" ctest "$@")
status=$?

left=$(cd "$scratch" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | sort)
if [[ -n "$left" ]]; then
    echo "run-tests: the tests left these behind in the temporary folder:" >&2
    sed 's/^/  /' <<<"$left" >&2
    ((status == 0)) && status=1
fi
exit "$status"

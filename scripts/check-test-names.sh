#!/usr/bin/env bash
# Every parametrised case must read as words in the list of tests: no raw
# "N-byte object <...>" for GetParam() and no case named only by its position
# (".../0", ".../1"). Lists the tests of every test binary of a build and names
# each offending line.
# Usage: check-test-names.sh BUILD_DIR
set -u
if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
shopt -s nullglob
binaries=("$1"/tests/*_tests)
if [[ ${#binaries[@]} -eq 0 ]]; then
    echo "check-test-names: no test binaries in $1/tests" >&2
    exit 1
fi

status=0
for binary in "${binaries[@]}"; do
    if ! listing=$("$binary" --gtest_list_tests 2>&1); then
        echo "FAIL: $(basename "$binary") --gtest_list_tests failed:" >&2
        printf '%s\n' "$listing" >&2
        status=1
        continue
    fi
    # Suite lines start in column 0 and end in "."; test lines are indented.
    # Either may carry a "# GetParam() =" or "# TypeParam =" comment. Each
    # offender is shown as suite and case, cut short after its first bytes.
    offenders=$(printf '%s\n' "$listing" | awk '
        /^[^ ]/ { suite = $1 }
        {
            raw = $0 ~ /# (GetParam\(\)|TypeParam) = .*[0-9]+-byte object </
            numbered = ($0 ~ /^[^ ]/ && $1 ~ /\/[0-9]+\.$/) || ($0 ~ /^  / && $1 ~ /\/[0-9]+$/)
            if (!raw && !numbered) next
            line = ($0 ~ /^  /) ? suite substr($0, 3) : $0
            if (length(line) > 150) line = substr(line, 1, 150) "..."
            print "  " line
        }')
    if [[ -n $offenders ]]; then
        echo "FAIL: $(basename "$binary") lists cases without readable names:" >&2
        printf '%s\n' "$offenders" >&2
        status=1
    fi
done
if [[ $status -eq 0 ]]; then
    echo "check-test-names: every case of ${#binaries[@]} test binaries has a readable name"
fi
exit $status

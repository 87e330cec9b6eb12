#!/usr/bin/env bash
# Runs the test suites of existing build folders round after round, in a
# random order, beside a load that keeps every core busy, and names every
# test that failed at least once: a test whose outcome depends on the
# machine's speed shows itself here. Builds nothing.
#
# Usage: soak-tests.sh [-n ROUNDS] [-l LOAD] [-j JOBS] [-L LABEL] [-k LOGS] BUILD_DIR...
#   -n ROUNDS  rounds of every folder's suite (default 5)
#   -l LOAD    busy processes beside the tests (default: one a core, nproc)
#   -j JOBS    tests run side by side (default: nproc)
#   -L LABEL   only the tests of this CTest label in every folder; without
#              it a sanitizer folder (TARNO_SANITIZE) runs its unit tests, as
#              `make asan` does, and any other folder all its tests
#   -k LOGS    keeps the output of every round that failed in LOGS (default:
#              a new temporary folder, named at the end, kept only for failures)
# Every round of a folder is scripts/run-tests.sh BUILD_DIR --schedule-random,
# so a test that leaves files behind in the temporary folder fails it too.
# Exit status 0 when nothing failed, 1 when something did, 2 on bad usage.
set -u

rounds=5
load=$(nproc)
jobs=$(nproc)
label=
logs=
usage() {
    echo "usage: $0 [-n ROUNDS] [-l LOAD] [-j JOBS] [-L LABEL] [-k LOGS] BUILD_DIR..." >&2
    exit 2
}
count_option() { [[ $2 =~ ^[0-9]+$ ]] || { echo "soak-tests: $1 takes a number, not \"$2\"" >&2; usage; }; }
while getopts ':n:l:j:L:k:' option; do
    case $option in
    n) count_option -n "$OPTARG"; rounds=$OPTARG ;;
    l) count_option -l "$OPTARG"; load=$OPTARG ;;
    j) count_option -j "$OPTARG"; jobs=$OPTARG ;;
    L) label=$OPTARG ;;
    k) logs=$OPTARG ;;
    :) echo "soak-tests: -$OPTARG needs a value" >&2; usage ;;
    *) echo "soak-tests: unknown option -$OPTARG" >&2; usage ;;
    esac
done
shift $((OPTIND - 1))
(($# > 0)) || usage
((rounds > 0 && jobs > 0)) || { echo "soak-tests: -n and -j take a number above 0" >&2; usage; }
for build in "$@"; do
    if [[ ! -f $build/CTestTestfile.cmake ]]; then
        echo "soak-tests: $build is no configured build folder with tests (no CTestTestfile.cmake)" >&2
        exit 2
    fi
done
here=$(cd "$(dirname "$0")" && pwd)

keep_logs=0
if [[ -n $logs ]]; then
    mkdir -p "$logs" || exit 2
    keep_logs=1
else
    logs=$(mktemp -d "${TMPDIR:-/tmp}/soak-tests.XXXXXX") || exit 2
fi

# The load: busy processes that only the script's end stops, however it
# ends; and the round under way, in a process group of its own so that a
# signal to the script ends its tests too.
workers=()
round_group=
finish() {
    local pid
    [[ -n $round_group ]] && kill -TERM -- "-$round_group" 2>/dev/null && wait "$round_group" 2>/dev/null
    for pid in "${workers[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${workers[@]}"; do wait "$pid" 2>/dev/null; done
    ((keep_logs)) || rm -rf "$logs"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
for ((i = 0; i < load; i++)); do
    bash -c 'while :; do :; done' &
    workers+=($!)
done

# The label of a folder's suite, as `make test` and `make asan` choose it.
label_of() {
    if [[ -n $label ]]; then
        echo "$label"
    elif grep -q '^TARNO_SANITIZE:BOOL=ON$' "$1/CMakeCache.txt" 2>/dev/null; then
        echo unit
    fi
}

# Failures as "folder<TAB>test" lines, one a failure, in the order they came.
failures=$logs/failures
: >"$failures"
echo "soak-tests: $rounds rounds of $*, $jobs tests at a time beside $load busy processes"
for ((round = 1; round <= rounds; round++)); do
    for build in "$@"; do
        selection=()
        suite_label=$(label_of "$build")
        [[ -n $suite_label ]] && selection=(-L "$suite_label")
        log=$logs/round-$round-$(basename "$build").log
        # In the background, so that a signal's trap runs at once, not when the round ends.
        setsid "$here/run-tests.sh" "$build" --schedule-random --output-on-failure --no-tests=error -j "$jobs" \
            "${selection[@]}" >"$log" 2>&1 </dev/null &
        round_group=$!
        wait "$round_group"
        status=$?
        round_group=
        # ctest's closing list: "  12 - Suite.Case (Failed)".
        failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" |
            sed -nE 's/^[[:space:]]+[0-9]+ - (.+) \(([^)]+)\)$/\1 (\2)/p')
        if ((status != 0)) && [[ -z $failed ]]; then
            # No test named: files left in the temporary folder, or ctest itself failed.
            failed="(the round itself: exit status $status, see the log)"
        fi
        if [[ -n $failed ]]; then
            keep_logs=1
            while IFS= read -r test; do printf '%s\t%s\n' "$build" "$test" >>"$failures"; done <<<"$failed"
            echo "round $round, $build: FAILED (log: $log)"
            sed 's/^/    /' <<<"$failed"
        else
            rm -f "$log"
            echo "round $round, $build: passed"
        fi
    done
done

if [[ ! -s $failures ]]; then
    echo "soak-tests: no test failed in $rounds rounds"
    exit 0
fi
echo "soak-tests: tests that failed at least once (rounds failed of $rounds):"
sed -E 's/ \([^)]*\)$//' "$failures" | sort | uniq -c | sort -rn |
    while read -r times rest; do printf '  %s  %s\n' "$times" "$rest"; done
echo "soak-tests: the logs of the failed rounds are in $logs"
exit 1

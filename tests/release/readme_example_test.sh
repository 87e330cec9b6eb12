#!/usr/bin/env bash
# The README's worked examples, run exactly as printed: each code block after
# a line <!-- KIND-example: NAME --> is written to the file NAME in a scratch
# folder.
#   ci     the block named ci.sh is run there with the built tarno first on
#          PATH. It must pass as printed, and fail the job when the program
#          computes a wrong result or prints a wrong text.
#   timed  tick.c is built with the README's `sdcc -mmcs51 tick.c`, and each
#          block named run or run-SOMETHING, a command after "$ " and what it
#          prints, must print just that.
# usage: readme_example_test.sh SOURCE_DIR TARNO [ci|timed]
set -u
source_dir=$1
tarno=$(realpath "$2")
kind=${3:-ci}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v sdcc >/dev/null || { echo "sdcc not found (Debian package sdcc): skipped"; exit 77; }

# The example's files, as the README prints them.
awk -v folder="$scratch/printed" -v marker="$kind-example:" '
    NF == 4 && $1 == "<!--" && $2 == marker && $4 == "-->" { name = $3; next }
    name != "" && /^```/ && !inside { inside = 1; file = folder "/" name; printf "" > file; next }
    inside && /^```$/ { inside = 0; close(file); name = ""; next }
    inside { print >> file }
' folder="$scratch/printed" <(mkdir -p "$scratch/printed"; cat "$source_dir/README.md")
mkdir -p "$scratch/bin"
ln -s "$tarno" "$scratch/bin/tarno"

if [[ $kind == timed ]]; then
    for name in tick.c run; do
        [[ -s $scratch/printed/$name ]] || fail "README.md has no block after <!-- timed-example: $name -->"
    done
    (cd "$scratch/printed" && sdcc -mmcs51 tick.c) >"$scratch/log" 2>&1 ||
        fail "sdcc -mmcs51 tick.c fails on the README's tick.c: $(cat "$scratch/log")"
    for block in "$scratch"/printed/run "$scratch"/printed/run-*; do
        [[ -e $block ]] || continue
        command=$(sed -n '1s/^\$ //p' "$block")
        [[ -n $command ]] || fail "the README's ${block##*/} block does not start with a command after \"\$ \": $(head -1 "$block")"
        (cd "$scratch/printed" && PATH="$scratch/bin:$PATH" timeout 60 sh -c "$command") >"$scratch/got" 2>&1
        tail -n +2 "$block" >"$scratch/expected"
        diff -u "$scratch/expected" "$scratch/got" >"$scratch/log" ||
            fail "\"$command\" does not print what the README says it prints: $(cat "$scratch/log")"
    done
    echo "the README's timed examples print what the README shows"
    exit 0
fi

[[ -s $scratch/printed/ci.sh ]] || fail "README.md has no block after <!-- ci-example: ci.sh -->"
[[ -s $scratch/printed/selftest.c ]] || fail "README.md has no block after <!-- ci-example: selftest.c -->"

# Runs the printed ci.sh on a copy of the files, the C source changed by the
# sed expression given; sets status and log.
run_ci() {
    rm -rf "$scratch/job"
    cp -r "$scratch/printed" "$scratch/job"
    [[ -z $1 ]] || sed -i "$1" "$scratch/job/selftest.c"
    (cd "$scratch/job" && PATH="$scratch/bin:$PATH" timeout 60 sh ci.sh) >"$scratch/log" 2>&1
    status=$?
    log=$(cat "$scratch/log")
}

run_ci ""
[[ $status == 0 ]] || fail "the README's example fails as printed (status $status): $log"

# A wrong result: the program's own check fails, and reports it through --exit-on.
run_ci 's/return a + b;/return a - b;/'
grep -q 'return a - b;' "$scratch/job/selftest.c" || fail "the sabotage of add() found nothing to change"
[[ $status != 0 ]] || fail "the example passes a program whose add() subtracts: $log"
grep -q '(exit-on)' <<<"$log" || fail "the failing run did not stop on its verdict: $log"

# A wrong output with a passing verdict: the comparison of the output fails the job.
run_ci 's/"selftest\\n"/"self-test\\n"/'
grep -q '"self-test\\n"' "$scratch/job/selftest.c" || fail "the change of the output found nothing to change"
[[ $status != 0 ]] || fail "the example passes a program that prints the wrong text: $log"
echo "the README's CI example passes as printed and fails on a wrong result and a wrong output"

#!/usr/bin/env bash
# Checks of the scripts around the build, each run where it can change
# nothing: install-deps.sh with stand-ins that report every package missing
# and the user without root (it must only print its command), the Makefile
# with make -n, choose_pairs.sh from a copy in a folder of its own,
# soak-tests.sh on a build folder of this test's own with a stand-in ctest.
# Usage: scripts_test.sh <scenario> <source folder>
set -u
scenario=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The packages of `make run` and those only the tests, fuzzers and benchmark use.
run_packages=(g++ make cmake ninja-build pkg-config libncurses-dev)
test_packages=(googletest libgtest-dev tmux sdcc sdcc-ucsim dis51 clang gdb)

# install-deps.sh as a user without root or sudo on a machine that has none
# of the packages; sets status and err.
install_deps() {
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
    printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
    printf '#!/bin/sh\nexit 1\n' >"$work/bin/sudo"
    printf '#!/bin/sh\necho "apt-get ran" >&2\nexit 1\n' >"$work/bin/apt-get"
    chmod +x "$work/bin/"*
    PATH="$work/bin:$PATH" bash "$root/scripts/install-deps.sh" "$@" >"$work/out" 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
}

# The packages of the one apt-get line, one a line.
apt_line_packages() {
    [[ $(grep -c 'apt-get install' <<<"$err") == 1 ]] || fail "not one apt-get line: $err"
    grep 'apt-get install' <<<"$err" | sed 's/.*apt-get install -y //' | tr ' ' '\n'
}

expect_listed() {
    local listed=$1 p
    shift
    for p in "$@"; do grep -qxF -- "$p" <<<"$listed" || fail "$p is not in the apt-get line: $err"; done
}

expect_not_listed() {
    local listed=$1 p
    shift
    for p in "$@"; do grep -qxF -- "$p" <<<"$listed" && fail "$p is in the apt-get line: $err"; done
    return 0
}

# The commands make would run for a target, with a build folder of this test's own.
make_dry_run() {
    make -n -C "$root" --no-print-directory BUILD="$work/build" ASAN="$work/build-asan" \
        FUZZBUILD="$work/build-fuzz" "$1" 2>&1 || fail "make -n $1 failed"
}

case "$scenario" in
install-deps-run)
    install_deps run
    ((status == 1)) || fail "exit status $status, not 1"
    grep -q 'apt-get ran' <<<"$err" && fail "apt-get ran without root"
    listed=$(apt_line_packages)
    expect_listed "$listed" "${run_packages[@]}"
    expect_not_listed "$listed" "${test_packages[@]}"
    ;;
install-deps-check)
    install_deps check
    ((status == 1)) || fail "exit status $status, not 1"
    listed=$(apt_line_packages)
    expect_listed "$listed" "${run_packages[@]}" "${test_packages[@]}"
    ;;
install-deps-usage)
    install_deps everything
    ((status == 2)) || fail "exit status $status for an unknown set, not 2"
    grep -q '^usage: ' <<<"$err" || fail "no usage line: $err"
    ;;
make-run)
    # Only what running needs, and only TARNO is built.
    commands=$(make_dry_run run)
    grep -qE 'install-deps\.sh run( |$)' <<<"$commands" || fail "make run does not install the run set: $commands"
    grep -qF 'install-deps.sh check' <<<"$commands" && fail "make run installs the test packages: $commands"
    grep -E 'cmake --build' <<<"$commands" | grep -qvF -- '--target tarno' &&
        fail "make run builds more than tarno: $commands"
    grep -qF -- '--target tarno' <<<"$commands" || fail "make run does not build tarno: $commands"
    ;;
make-check)
    # Everything, in the same Release folder, configured again so that a
    # folder made by `make run` before googletest was installed gets its tests.
    commands=$(make_dry_run check)
    grep -qF 'install-deps.sh check' <<<"$commands" || fail "make check does not install the test packages: $commands"
    grep -qE "cmake -S \. -B $work/build( |$)" <<<"$commands" || fail "make check does not configure the build folder: $commands"
    grep -qE "cmake --build $work/build -j [0-9]+\$" <<<"$commands" || fail "make check does not build everything: $commands"
    grep -qE "run-tests\.sh $work/build .*--no-tests=error" <<<"$commands" || fail "make check does not run the tests: $commands"
    # The fuzz build with its short pass, and the sanitizer build with its unit tests.
    grep -qE "cmake -S \. -B $work/build-fuzz .*" <<<"$commands" || fail "make check does not configure the fuzz build: $commands"
    grep -qE "cmake --build $work/build-fuzz -j [0-9]+\$" <<<"$commands" || fail "make check does not build the fuzzers: $commands"
    grep -qE "run-fuzzers\.sh $work/build-fuzz [0-9]+\$" <<<"$commands" || fail "make check does not run the fuzzers: $commands"
    grep -qE "cmake --build $work/build-asan -j [0-9]+\$" <<<"$commands" || fail "make check does not build the sanitizer build: $commands"
    grep -qE "run-tests\.sh $work/build-asan .*-L unit" <<<"$commands" || fail "make check does not run the sanitizer tests: $commands"
    # The three side by side, each one's output whole, and each run whatever another does.
    parts=$(grep -E -- "-j [0-9]+ .*check-parts\$" <<<"$commands") || fail "make check does not run its parts side by side: $commands"
    grep -qF -- --keep-going <<<"$parts" || fail "a failed part stops the others: $parts"
    grep -qF -- --output-sync <<<"$parts" || fail "the parts' output is not kept whole: $parts"
    ;;
choose-pairs-usage)
    # The run loop takes exactly 64 pairs; a count is refused, and the header is left alone.
    mkdir -p "$work/tree/scripts" "$work/tree/src/cpu" "$work/tree/bench/corpus"
    cp "$root/scripts/choose_pairs.sh" "$work/tree/scripts/"
    echo untouched >"$work/tree/src/cpu/paired_opcodes.h"
    bash "$work/tree/scripts/choose_pairs.sh" /bin/false 32 >/dev/null 2>"$work/err"
    status=$?
    ((status == 2)) || fail "exit status $status with a count, not 2: $(cat "$work/err")"
    grep -q '^usage: .* BUILD/tarno$' "$work/err" || fail "the usage line: $(cat "$work/err")"
    [[ $(cat "$work/tree/src/cpu/paired_opcodes.h") == untouched ]] || fail "the header was rewritten"
    ;;
soak-usage)
    # Bad usage is refused with status 2 before any load starts.
    bash "$root/scripts/soak-tests.sh" >/dev/null 2>"$work/err"
    status=$?
    ((status == 2)) || fail "exit status $status without a build folder, not 2"
    grep -q '^usage: ' "$work/err" || fail "no usage line: $(cat "$work/err")"
    mkdir -p "$work/empty"
    bash "$root/scripts/soak-tests.sh" "$work/empty" >/dev/null 2>"$work/err"
    status=$?
    ((status == 2)) || fail "exit status $status for a folder without tests, not 2"
    grep -qF "$work/empty" "$work/err" || fail "the folder is not named: $(cat "$work/err")"
    mkdir -p "$work/build" && : >"$work/build/CTestTestfile.cmake"
    bash "$root/scripts/soak-tests.sh" -n many "$work/build" >/dev/null 2>"$work/err"
    status=$?
    ((status == 2)) || fail "exit status $status for -n many, not 2"
    ;;
soak-failures|soak-signal)
    # A sanitizer folder whose stand-in ctest fails one test in the second
    # round; each round first notes the busy processes beside it and waits
    # while a file named hold exists.
    build=$work/build
    mkdir -p "$build" "$work/bin"
    : >"$build/CTestTestfile.cmake"
    echo 'TARNO_SANITIZE:BOOL=ON' >"$build/CMakeCache.txt"
    cat >"$work/bin/ctest" <<'CTEST'
#!/usr/bin/env bash
work=$SOAK_TEST_WORK
echo "$*" >>"$work/ctest.args"
round=$(($(cat "$work/rounds" 2>/dev/null || echo 0) + 1))
echo "$round" >"$work/rounds"
while [[ -e $work/hold ]]; do sleep 0.05; done
if ((round == 2)); then
    printf 'The following tests FAILED:\n\t  7 - Flaky.SometimesUnderLoad (Failed)\n'
    exit 8
fi
echo '100% tests passed, 0 tests failed out of 1'
CTEST
    chmod +x "$work/bin/ctest"
    : >"$work/hold"
    SOAK_TEST_WORK=$work PATH="$work/bin:$PATH" bash "$root/scripts/soak-tests.sh" -n 3 -l 2 -j 1 -k "$work/logs" \
        "$build" >"$work/out" 2>&1 &
    soak=$!
    until [[ -s $work/rounds ]]; do sleep 0.05; done
    busy=$(pgrep -P "$soak" -f 'while :')
    (($(wc -w <<<"$busy") == 2)) || fail "not two busy processes beside the tests: $busy"
    if [[ $scenario == soak-signal ]]; then
        kill -TERM "$soak"
        wait "$soak"
        status=$?
        ((status == 143)) || fail "exit status $status after SIGTERM, not 143"
        pgrep -f "$work/bin/ctest" >/dev/null && fail "the round's tests outlived the script"
    else
        rm "$work/hold"
        wait "$soak"
        status=$?
        ((status == 1)) || fail "exit status $status with a failed test, not 1: $(cat "$work/out")"
        grep -qE '^ +1 +.*Flaky\.SometimesUnderLoad$' "$work/out" || fail "the failed test is not named once: $(cat "$work/out")"
        (($(wc -l <"$work/ctest.args") == 3)) || fail "not three rounds: $(cat "$work/ctest.args")"
        grep -qv -- '--schedule-random' "$work/ctest.args" && fail "a round not in random order: $(cat "$work/ctest.args")"
        grep -qv -- '-L unit' "$work/ctest.args" && fail "the sanitizer folder ran more than its unit tests"
        [[ -s $work/logs/round-2-build.log ]] || fail "the failed round's log is not kept"
        [[ -e $work/logs/round-1-build.log ]] && fail "a passed round's log is kept"
    fi
    for pid in $busy; do kill -0 "$pid" 2>/dev/null && fail "busy process $pid outlived the script"; done
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS: $scenario"

#!/usr/bin/env bash
# End-to-end scenarios of E on the two-file C program: the local of the block
# the pc is in, the static of the pc's file, signed bit fields, stack locals,
# values too long for one row shown whole over several, and expressions.
# Usage: c_values_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

e2e_require_sdcc

# Builds the fixture with the given flags as a project's makefile would,
# starts TARNO on it and runs to the first arrival at a C line.
start_at_line() {
    local line=$1 flags=${2:-}
    cp "$SOURCE_DIR"/tests/shell/c_fixtures/two_files/* "$E2E_WORK/"
    # shellcheck disable=SC2086 # no flags, or one
    e2e_build_two_files --debug $flags
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno prog.ihx
    e2e_skip_banner
    e2e_wait_for 'Symbols from prog.cdb'
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l "$line"
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: '
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'Stopped at '
}

examine() {
    e2e_keys e
    e2e_wait_for 'Show variable?'
    e2e_tmux send-keys -t e2e -l "$1"
    e2e_keys Enter
}

case "$scenario" in
whole-value)
    start_at_line main.c:36
    examine xbuf
    e2e_wait_for '│xbuf = {4 (0x04), 5 (0x05), 7 (0x07), 0 (0x00), 0 (0x00), 0 (0x00), 0 (0x00), │'
    e2e_wait_for '│  0 (0x00), 0 (0x00), 0 (0x00), 0 (0x00), 0 (0x00), 0 (0x00), 0 (0x00),       │'
    e2e_wait_for '│  5 (0x05), 10 (0x0A)}'
    examine parr
    e2e_wait_for "│parr = {{first = 1 (0x0001), second = 100000 (0x000186A0), tag = 97 'a'},"
    e2e_wait_for "│  {first = -2 (0xFFFE), second = -200000 (0xFFFCF2C0), tag = 98 'b'},"
    e2e_wait_for "│  {first = 3 (0x0003), second = 300000 (0x000493E0), tag = 99 'c'}}"
    e2e_terminate
    ;;
scopes)
    # shade's loop, j == 0: the outer t, not the inner block's, which holds 10.
    start_at_line util.c:49
    examine t
    e2e_wait_for '│shade.t = 1 (0x01)'
    examine counter
    e2e_wait_for '│util.c:counter = 503 (0x01F7)'
    examine main.c:counter
    e2e_wait_for '│main.c:counter = 510 (0x01FE)'
    examine bump.calls
    e2e_wait_for '│bump.calls = 1 (0x0001)'
    examine fields
    e2e_wait_for "│fields = {u = 5, d = -3, last = 66 'B'}"
    e2e_terminate
    ;;
stack-locals)
    # sum_to's first round with every local on the stack: k == 1, total == 0.
    start_at_line util.c:33 --stack-auto
    examine k
    e2e_wait_for '│sum_to.k = 1 (0x01)'
    examine n
    e2e_wait_for '│sum_to.n = 4 (0x04)'
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'Stopped at '
    examine total
    e2e_wait_for '│sum_to.total = 1 (0x0001)'
    e2e_terminate
    ;;
expressions)
    # E takes any C expression: members, elements, pointers followed, arithmetic, errors.
    start_at_line main.c:36
    examine 'parr[1].second'
    e2e_wait_for '│parr[1].second = -200000 (0xFFFCF2C0)'
    examine 'gp->samples[2] + *xp'
    e2e_wait_for '│gp->samples[2] + *xp = 35 (0x0023)'
    examine '(struct flags __data *)&fields'
    e2e_wait_for '│(struct flags __data *)&fields = data:0x'
    examine '*(struct flags __data *)&fields'
    e2e_wait_for "│*(struct flags __data *)&fields = {u = 5, d = -3, last = 66 'B'}"
    examine '*result'
    e2e_wait_for '│*result: cannot dereference an int'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

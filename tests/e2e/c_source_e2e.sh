#!/usr/bin/env bash
# End-to-end scenarios of stepping a C program built with sdcc --debug by its
# lines, its calls and its variables, with the code window in its C modes.
# Usage: c_source_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

e2e_require_sdcc

# Builds the stepping fixture in the work folder, starts TARNO on it and runs
# to main's first line.
start_at_main() {
    cp "$SOURCE_DIR/tests/shell/c_fixtures/walk.c" "$E2E_WORK/" &&
        (cd "$E2E_WORK" && sdcc -mmcs51 --debug -o walk.ihx walk.c >/dev/null 2>&1) ||
        { echo "FAIL: sdcc could not build the fixture" >&2; exit 1; }
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno walk.ihx
    e2e_skip_banner
    e2e_wait_for 'Symbols from walk.cdb'
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l main
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 00F9'
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'PC  :00F9'
}

case "$scenario" in
source-modes)
    start_at_main
    e2e_keys m
    e2e_wait_for ' Mixed '
    e2e_expect_at 0 1 ' Mixed '
    e2e_expect_at 1 1 ';38: total = square(3);'
    e2e_expect_at 2 1 '00F9 '
    e2e_keys m
    e2e_wait_for ' Source walk.c:38 '
    e2e_expect_at 8 1 '  38      total = square(3);'
    # A step by line in the source mode: into square, the window following.
    e2e_keys s
    e2e_wait_for ' Source walk.c:20 '
    e2e_expect_at 6 1 '  20      return v * v;'
    e2e_keys m
    e2e_wait_gone ' Source walk.c'
    e2e_terminate
    ;;
variable)
    start_at_main
    # Three lines on: square(3) has run and its value is stored.
    e2e_keys s s s
    e2e_wait_for 'PC  :0105'
    e2e_keys e
    e2e_wait_for 'Show variable?'
    e2e_tmux send-keys -t e2e -l total
    e2e_keys Enter
    e2e_wait_for 'total = 9 (0x0009)'
    e2e_keys e
    e2e_wait_for 'Show variable?'
    e2e_tmux send-keys -t e2e -l table
    e2e_keys Enter
    e2e_wait_for 'table = {1 (0x0001), -2 (0xFFFE), 3 (0x0003), 4 (0x0004)}'
    e2e_terminate
    ;;
step-over-out)
    start_at_main
    # MOV DPTR,#3, then the LCALL of square stepped over as one.
    e2e_keys Space
    e2e_wait_for 'PC  :00FC'
    e2e_keys o
    e2e_wait_for 'PC  :00FF'
    # Into fact by line, then out of it: back after its call in main.
    e2e_keys m m
    e2e_wait_for ' Source walk.c:38 '
    e2e_keys s s s s s s s
    e2e_wait_for ' Source walk.c:25 '
    e2e_keys u
    e2e_wait_for ' Source walk.c:41 '
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

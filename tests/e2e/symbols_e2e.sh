#!/usr/bin/env bash
# End-to-end scenarios of a C program built with sdcc --debug: its names in
# the code window and in the prompts, as a user sees them.
# Usage: symbols_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

e2e_require_sdcc

code_column=1

# Builds the C example beside a work copy and starts TARNO on it.
start_demo() {
    (cd "$E2E_WORK" && sdcc -mmcs51 --debug -o demo.ihx "$SOURCE_DIR/examples/c_demo/demo.c" >/dev/null) ||
        { echo "FAIL: sdcc could not build the example" >&2; exit 1; }
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno demo.ihx
    e2e_skip_banner
}

case "$scenario" in
code-window-names)
    start_demo
    e2e_wait_for 'Symbols from demo.cdb: 4 functions'
    e2e_expect_at 11 $code_column '000E __sdcc_p~: LJMP  main'
    # A breakpoint by name, a run to it: main's first line with its label.
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l main
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 00AC'
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'PC  :00AC'
    e2e_expect_at 1 $code_column '00AC main:      MOV   TMOD,#02'
    e2e_expect_at 7 $code_column '00BB 75 0C 00   MOV   _where+1,#00'
    # The code window moved to a function by its name, and a name it does not know.
    e2e_keys F2
    e2e_wait_for 'Code address?'
    e2e_tmux send-keys -t e2e -l sum_to
    e2e_keys Enter
    e2e_wait_for '007F sum_to:    MOV   R7,DPL'
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l nosuch
    e2e_keys Enter
    e2e_wait_for 'No symbol nosuch'
    e2e_terminate
    ;;
names-before-numbers)
    start_demo
    e2e_wait_for 'Symbols from demo.cdb: 4 functions'
    # add reads as hexadecimal; the program's add goes first, and says so.
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l add
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 0070'
    e2e_wait_for "add is the program's name, not the number 0ADD (write 0x0ADD for that)"
    e2e_keys R
    e2e_wait_for 'Remove breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l add
    e2e_keys Enter
    e2e_wait_for 'Breakpoints:          '
    # A variable is no address of code.
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l ticks
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: ticks is a variable at internal:08, not code: W watches it'
    # The third call of add: sum_to(10) passes s = 1 + 2 and i = 3.
    e2e_keys H
    e2e_wait_for 'Condition (ADDR[:CONDITION][#N], -ADDR removes)? '
    e2e_tmux send-keys -t e2e -l 'add#3'
    e2e_keys Enter
    e2e_wait_for 'Conditions: 0070#3'
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'Stopped at 0070'
    e2e_wait_for 'DPTR:0003'
    # total, an int, is watched in both its bytes.
    e2e_keys W
    e2e_wait_for 'Watch (SPACE:ADDR[:r|w][TEST], -N removes)? '
    e2e_tmux send-keys -t e2e -l 'total:w'
    e2e_keys Enter
    e2e_wait_for 'Watchpoints: 1 internal:09:w  2 internal:0A:w'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# End-to-end scenarios of the two-file C program (main.c and util.c, linked
# as a project's makefile links them): the library's code past the last
# function, the bits of the second module, and a .cdb that the build after
# it left behind.
# Usage: c_modules_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

e2e_require_sdcc

start() {
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno prog.ihx
    e2e_skip_banner
    e2e_wait_for 'Symbols from prog.cdb'
}

# Asks E for a variable and waits for its line.
show() {
    e2e_keys E
    e2e_wait_for 'Show variable?'
    e2e_tmux send-keys -t e2e -l "$1"
    e2e_keys Enter
    e2e_wait_for "$2"
}

cp "$SOURCE_DIR"/tests/shell/c_fixtures/two_files/* "$E2E_WORK/"

case "$scenario" in
library-code)
    e2e_build_two_files --debug
    start
    # The reset vector jumps into the startup code, which only the map names.
    e2e_wait_for '0000 __interr~: LJMP  __sdcc_gsinit_sta~'
    e2e_keys B
    e2e_wait_for 'Add breakpoint at (CR=PC)?'
    e2e_tmux send-keys -t e2e -l __mulint
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: '
    e2e_keys G
    e2e_wait_for 'Execute how many instructions'
    e2e_keys Enter
    e2e_wait_for 'Stopped at '
    e2e_wait_for '__mulint:  MOV   A,DPL'
    # product() multiplies through the library: past util.c's last function, in no C line.
    e2e_keys M
    e2e_wait_for ' Mixed '
    e2e_keys M
    e2e_wait_for ' Source: no C line here '
    # bump() has set util.c's first bit; product() sets the second after the call.
    show ready 'ready = 1'
    show done 'done = 0'
    e2e_terminate
    ;;
other-build)
    e2e_build_two_files --debug
    # main grows, so util.c's functions move; linked again without --debug, prog.cdb stays.
    sed -i 's/P1 = s;/P1 = s; P2 = s;/' "$E2E_WORK/main.c"
    e2e_build_two_files
    start
    e2e_wait_for 'Symbols of another build? prog.cdb puts bump at '
    e2e_wait_for 'Press F1 for help'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

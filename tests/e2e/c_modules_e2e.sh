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

if ! command -v sdcc >/dev/null; then
    echo "SKIP: sdcc is not installed (Debian package sdcc)"
    exit 77
fi

# Compiles each file apart and links them into prog.ihx; with --debug or not.
build() {
    (cd "$E2E_WORK" && sdcc -mmcs51 $1 -c main.c && sdcc -mmcs51 $1 -c util.c &&
        sdcc -mmcs51 $1 -o prog.ihx main.rel util.rel) >/dev/null 2>&1 ||
        { echo "FAIL: sdcc could not build the fixture" >&2; exit 1; }
}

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
    build --debug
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
    build --debug
    # main grows, so util.c's functions move; linked again without --debug, prog.cdb stays.
    sed -i 's/P1 = s;/P1 = s; P2 = s;/' "$E2E_WORK/main.c"
    build ""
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

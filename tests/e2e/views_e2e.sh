#!/usr/bin/env bash
# End-to-end scenarios of the code, register and memory windows and the
# editors, with the bundled example, as a user sees them.
# Usage: views_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

# The screen columns where the windows' interiors start.
code_column=1
register_column=44
memory_column=60

# Starts TARNO on a copy of the example and waits for the command loop.
start_example() {
    cp "$SOURCE_DIR/examples/hello.hex" "$E2E_WORK/hello.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno hello.hex "$@"
    e2e_skip_banner
}

# The register window's rows 1-14 (screen rows 2-15), as expected.
expect_registers() {
    local row=2 text
    for text in "$@"; do
        e2e_expect_at $row $register_column "$text"
        row=$((row + 1))
    done
}

case "$scenario" in
example-windows)
    start_example
    e2e_expect_at 1 $code_column '0000 75 98 52   MOV   SCON,#52'
    e2e_expect_at 2 $code_column '0003 90 00 1D   MOV   DPTR,#001D'
    e2e_expect_at 3 $code_column '0006 78 30      MOV   R0,#30'
    e2e_expect_at 4 $code_column '0008 7F 00      MOV   R7,#00'
    e2e_expect_at 5 $code_column '000A E4         CLR   A'
    e2e_expect_at 6 $code_column '000B 93         MOVC  A,[A+DPTR]'
    expect_registers 'A   :00       ' 'B   :00       ' 'DPTR:0000 [00]' 'SP  :07   [00]' 'PSW :00 ---0--' \
        'PC  :0000     ' 'R0  :00   [00]' 'R1  :00   [00]' 'R2  :00       ' 'R3  :00       ' 'R4  :00       ' \
        'R5  :00       ' 'R6  :00       ' 'R7  :00       '
    e2e_expect_at 1 $memory_column '0000 : 00 00 00 00'
    e2e_expect_at 16 $memory_column '003C : 00 00 00 00'
    # Two steps: the code window stays, the registers follow.
    e2e_keys Space Space
    e2e_wait_for 'DPTR:001D [00]'
    e2e_expect_at 7 $register_column 'PC  :0006     '
    e2e_expect_at 1 $code_column '0000 75 98 52   MOV   SCON,#52'
    e2e_terminate
    ;;
step-program)
    # The example copies each character it sends to internal RAM from 30 on.
    start_example
    for _ in $(seq 11); do e2e_keys Space; done
    e2e_wait_for 'PC  :0016'
    e2e_expect_at 2 $register_column 'A   :48       '
    e2e_expect_at 8 $register_column 'R0  :30   [48]'
    e2e_expect_at 13 $memory_column '0030 : 48 00 00 00'
    e2e_expect_at 21 1 'Press F1 for helpH'
    e2e_terminate
    ;;
memory-window)
    start_example
    e2e_keys Up
    e2e_wait_for '00FC : 00 00 00 00'
    e2e_expect_at 1 $memory_column '00FC : 00 00 00 00'
    e2e_expect_at 2 $memory_column '0000 : 00 00 00 00'
    e2e_keys Down PgDn PgDn PgDn PgDn
    e2e_wait_gone '00FC :'
    e2e_expect_at 1 $memory_column '0000 : 00 00 00 00'
    e2e_terminate
    ;;
change-register)
    start_example
    e2e_keys c
    e2e_wait_for 'Change register? '
    e2e_expect_at 11 31 'Change register? '
    e2e_keys x a
    e2e_wait_for 'New value for A? '
    e2e_keys 1 f f Enter
    e2e_wait_for 'A   :FF'
    # Bank 3: R0-R7 are internal RAM 18-1F.
    e2e_keys c w 1 8 Enter
    e2e_wait_for 'PSW :18 ---3--'
    e2e_keys c 0 5 5 Enter
    e2e_wait_for 'R0  :55'
    e2e_expect_at 7 $memory_column '0018 : 55 00 00 00'
    e2e_terminate
    ;;
edit-program)
    # P, then E4 over the first byte: after Esc the code window shows CLR A
    # and the bytes after it as instructions of their own.
    start_example
    e2e_keys p
    e2e_wait_for ' Program memory '
    e2e_expect_at 5 4 '0000  75 98 52 90 00 1D 78 30 7F 00 E4 93 60 0D 30 99  u.R...x0....`.0.'
    e2e_keys e 4
    e2e_wait_for '0000  E4 98 52'
    e2e_expect_at 1 $code_column '0000 75 98 52   MOV   SCON,#52'
    e2e_keys Escape
    e2e_wait_gone ' Program memory '
    e2e_expect_at 1 $code_column '0000 E4         CLR   A'
    e2e_expect_at 2 $code_column '0001 98         SUBB  A,R0'
    e2e_expect_at 3 $code_column '0002 52 90      ANL   P1,A'
    # Open again: the same page, the cursor on the next byte.
    e2e_keys p
    e2e_wait_for ' Program memory '
    e2e_expect_at 5 4 '0000  E4 98 52'
    e2e_keys Escape
    e2e_terminate
    ;;
edit-internal)
    # I in ASCII mode: typed characters land in internal RAM and the memory
    # window shows them after Esc.
    start_example
    e2e_keys i
    e2e_wait_for ' Internal memory '
    e2e_keys F3 H i Escape
    e2e_wait_gone ' Internal memory '
    e2e_expect_at 1 $memory_column '0000 : 48 69 00 00'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS: $scenario"

#!/usr/bin/env bash
# End-to-end scenarios of running and debugging: G with the serial terminal,
# the run menu and its zoom window, breakpoints, the traceback viewer, a
# step that waits for a key.
# Usage: run_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

greeting='Hello from the 8051! Type something and it comes back.'

# Starts TARNO on one of the example programs, past the banner.
start_example() {
    cp "$SOURCE_DIR/examples/$1.hex" "$E2E_WORK/$1.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno "$1.hex"
    e2e_skip_banner
}

# The code window's line of an address is drawn in the swapped colours of
# the PC's line (light grey behind, in colour).
highlighted() { e2e_tmux capture-pane -e -p -t e2e | grep -F -- "$1" | grep -qF $'\e[47m'; }

wait_highlighted() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until highlighted "$1"; do
        ((SECONDS < deadline)) || e2e_fail "$2"
        sleep 0.1
    done
}

# G and Enter: a run without limit.
go_non_stop() {
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_gone 'Execute how many instructions'
}

# Esc during the run, then a menu item chosen with the given keys and Enter.
run_menu() {
    e2e_keys Escape
    e2e_wait_for 'End simulation'
    e2e_wait_for 'Send ESCAPE'
    e2e_wait_for 'Zoom window'
    e2e_keys "$@" Enter
}

case "$scenario" in
go-echo)
    start_example greeting
    go_non_stop
    e2e_wait_for 'Executing at 0000'
    e2e_wait_for "$greeting"
    e2e_tmux send-keys -t e2e -l 'echo me'
    e2e_wait_for 'echo me'
    e2e_keys Enter
    e2e_tmux send-keys -t e2e -l 'line two'
    e2e_wait_for 'line two'
    e2e_screen | grep -q '^│echo me *│$' || e2e_fail "Enter did not start a new line after the echo"
    run_menu Home
    # The echo loop waits for a key in JNB RI at 000F.
    e2e_wait_for 'line two, Stopped at 000F'
    e2e_terminate
    ;;
send-escape)
    start_example greeting
    go_non_stop
    e2e_wait_for "$greeting"
    # The program echoes the Escape it receives; the window shows it as the
    # PC character 1B, an arrow.
    run_menu Down
    e2e_wait_gone 'End simulation'
    e2e_tmux send-keys -t e2e -l 'ok'
    e2e_wait_for '←ok'
    run_menu Up
    e2e_wait_for 'ok, Stopped at 000F'
    e2e_terminate
    ;;
zoom)
    start_example greeting
    go_non_stop
    e2e_wait_for "$greeting"
    run_menu End
    # The zoom window's border runs along the whole top row.
    e2e_wait_for '┌──────────────────────────────────────────────────────────────────────────────┐'
    e2e_tmux send-keys -t e2e -l 'in the zoom'
    e2e_wait_for 'in the zoom'
    e2e_expect_at 1 1 'in the zoom'
    run_menu Home
    e2e_wait_gone 'in the zoom'
    e2e_wait_for ', Stopped at 000F'
    e2e_expect_at 0 42 '┐┌'
    e2e_terminate
    ;;
paste)
    # More than the terminal gives in one read: every key must reach the
    # program, none replaced by the next before the program took it.
    start_example greeting
    go_non_stop
    e2e_wait_for "$greeting"
    run_menu End
    e2e_wait_for '┌──────────────────────────────────────────────────────────────────────────────┐'
    pasted=''
    for i in $(seq 100 159); do pasted+="$i-ab,"; done
    e2e_tmux send-keys -t e2e -l "$pasted"
    # The zoom window's 78 columns, rows joined, hold the echo.
    deadline=$((SECONDS + E2E_TIMEOUT))
    until e2e_screen | sed -n '2,24p' | sed 's/^│//; s/│$//' | tr -d '\n' | grep -qF -- "$pasted"; do
        ((SECONDS < deadline)) || e2e_fail "the pasted ${#pasted} characters did not all come back"
        sleep 0.2
    done
    run_menu Home
    e2e_wait_for ', Stopped at 000F'
    e2e_terminate
    ;;
breakpoint)
    start_example count
    e2e_keys b
    e2e_wait_for 'Add breakpoint at (CR=PC)? '
    e2e_tmux send-keys -t e2e -l '7'
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 0007'
    # The code window marks the line: CJNE at 0007 is its fifth.
    e2e_expect_at 5 1 '0007 BF 00 FA'
    e2e_expect_at 5 41 '*'
    e2e_expect_at 4 41 ' '
    go_non_stop
    e2e_wait_for 'Executing at 0000, Stopped at 0007'
    # From a breakpoint the run goes once round the loop and stops there again.
    go_non_stop
    e2e_wait_for 'Executing at 0007, Stopped at 0007'
    e2e_keys b
    e2e_wait_for 'Add breakpoint at (CR=PC)? '
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 0007 Already set!'
    e2e_keys k
    e2e_wait_for 'Kill all breakpoints ? Y'
    e2e_keys y
    e2e_wait_for 'Breakpoints:          '
    e2e_expect_at 23 1 'Breakpoints:          '
    e2e_expect_at 5 41 ' '
    e2e_terminate
    ;;
watchpoint)
    start_example count
    # SHOW stores R6 + R7 in 30 with MOV 30h,A at 0011: the fifth time round it writes 05.
    e2e_keys w
    e2e_wait_for 'Watch (SPACE:ADDR[:r|w][TEST], -N removes)? '
    e2e_tmux send-keys -t e2e -l 'internal:30:w == 5'
    e2e_keys Enter
    e2e_wait_for 'Watchpoints: 1 internal:30:w==05'
    go_non_stop
    e2e_wait_for 'Executing at 0000, Stopped at 0013 after 40 instructions'
    e2e_wait_for 'Watchpoint internal:30:w==05: 0011 wrote 05 (was 04)'
    # A condition on a breakpoint: CJNE at 0007 with R7 at 09.
    e2e_keys h
    e2e_wait_for 'Condition (ADDR[:CONDITION][#N], -ADDR removes)? '
    e2e_tmux send-keys -t e2e -l '7:R7==9'
    e2e_keys Enter
    e2e_wait_for 'Conditions: 0007:R7==09'
    e2e_expect_at 5 41 '*'
    e2e_keys w
    e2e_wait_for 'Watch (SPACE:ADDR[:r|w][TEST], -N removes)? '
    e2e_tmux send-keys -t e2e -l -- '-1'
    e2e_keys Enter
    e2e_wait_for 'Watchpoints:  '
    go_non_stop
    # R7 counts on from 05: the run passes 0007 until R7 is 09 there.
    e2e_wait_for 'Executing at 0013, Stopped at 0007 after 33 instructions'
    e2e_terminate
    ;;
animate)
    start_example count
    e2e_keys a
    e2e_wait_for 'Animate how many instructions (CR=Non-stop)? '
    e2e_tmux send-keys -t e2e -l '3'
    e2e_keys Enter
    # MOV R7, MOV R6, INC R7.
    e2e_wait_for 'Animating at 0000, Stopped at 0005'
    e2e_keys a
    e2e_wait_for 'Animate how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Animating at 0005'
    e2e_keys Escape
    e2e_wait_for ', Stopped at 00'
    e2e_terminate
    ;;
traceback)
    start_example count
    # MOV R7, MOV R6, INC R7, ACALL 000D: the PC stands on the called routine.
    for step in 1 2 3 4; do e2e_keys Space; done
    sleep 0.3
    e2e_keys t
    e2e_wait_for 'Traceback position:    0'
    wait_highlighted '000D 8F 90' "the PC's line 000D is not highlighted at position 0"
    e2e_keys Up
    e2e_wait_for 'Traceback position:    1'
    # The instruction executed last is the ACALL, not the byte before 000D.
    wait_highlighted '0005 11 0D' "the ACALL at 0005 is not highlighted at position 1"
    highlighted '000D 8F 90' && e2e_fail "the PC's line is still highlighted at position 1"
    e2e_keys F3
    e2e_wait_for 'Search backward for (CR=Current address)? '
    e2e_tmux send-keys -t e2e -l '123'
    e2e_keys Enter
    e2e_wait_for '0123: Not found'
    e2e_keys Escape
    e2e_wait_gone 'Traceback position'
    # The PC is back: the next step executes the routine's first instruction.
    e2e_keys Space
    wait_highlighted '000F EE' "after Esc and a step the PC is not 000F"
    e2e_terminate
    ;;
keys-after-stop)
    # A breakpoint on the echo's Enter handling (MOV A,#0A at 001B): what was
    # typed after the Enter stays the program's and never becomes commands.
    start_example greeting
    e2e_keys b
    e2e_wait_for 'Add breakpoint at (CR=PC)? '
    e2e_tmux send-keys -t e2e -l '1B'
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 001B'
    go_non_stop
    e2e_wait_for "$greeting"
    e2e_keys h i Enter k y v
    e2e_wait_for 'Stopped at 001B'
    e2e_wait_for '3 keys typed during the run were not taken by the program'
    sleep 0.5
    e2e_screen | grep -qF 'Breakpoints: 001B' || e2e_fail "the breakpoint was killed by the keys after the run"
    e2e_screen | grep -qF 'External 0' && e2e_fail "the V menu opened"
    e2e_terminate
    ;;
esc-ahead)
    # A program that never reads its input and a long paste queued: Esc opens
    # the run menu at once, not after every key has waited its turn (a
    # minute for the 300): the keys left show that it went ahead of them.
    start_example count
    go_non_stop
    e2e_wait_for 'Executing at 0000'
    e2e_tmux send-keys -t e2e -l "$(printf 'a%.0s' $(seq 1 300))"
    sleep 0.3
    e2e_keys Escape
    e2e_wait_for 'End simulation'
    e2e_keys Enter
    e2e_wait_for ', Stopped at 00'
    e2e_wait_for 'keys typed during the run were not taken by the program'
    e2e_terminate
    ;;
resize-silent)
    # A run that prints nothing: the screen follows resizes all the same,
    # without output to bring the drawing about.
    start_example count
    go_non_stop
    e2e_wait_for 'Executing at 0000'
    e2e_tmux resize-window -t e2e -x 60 -y 20
    e2e_wait_for 'TARNO needs a terminal of at least 80x25'
    e2e_tmux resize-window -t e2e -x 80 -y 25
    e2e_wait_gone 'TARNO needs a terminal of at least 80x25'
    e2e_wait_for 'Press F1 for help'
    e2e_expect_at 0 0 '┌'
    e2e_tmux resize-window -t e2e -x 100 -y 30
    sleep 0.3
    e2e_tmux resize-window -t e2e -x 80 -y 25
    e2e_wait_for 'Executing at 0000'
    e2e_expect_at 0 0 '┌'
    e2e_keys Escape
    e2e_wait_for 'End simulation'
    e2e_keys Enter
    e2e_wait_for ', Stopped at 00'
    e2e_terminate
    ;;
step-over-waits)
    # O over a call that waits for a key is shown as a run: its line, the run
    # menu on Esc, and the key typed then goes to the program.
    # 0000 MOV SCON,#50 / LCALL 0010 / MOV 30,A / SJMP $;  0010 JNB RI,$ / MOV A,SBUF / CLR RI / RET
    write_hex "$E2E_WORK/wait.hex" 75 98 50 12 00 10 F5 30 80 FE 00 00 00 00 00 00 30 98 FD E5 99 C2 98 22
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno wait.hex
    e2e_skip_banner
    e2e_keys Space
    wait_highlighted '0003 12 00 10' "the first step did not reach the call"
    e2e_keys o
    e2e_wait_for 'Executing at 0003'
    e2e_keys Escape
    e2e_wait_for 'End simulation'
    e2e_wait_for 'Zoom window'
    e2e_keys Escape
    e2e_wait_gone 'End simulation'
    e2e_screen | grep -qF 'Stopped at' && e2e_fail "the step ended before its key"
    e2e_tmux send-keys -t e2e -l 'k'
    e2e_wait_for 'Executing at 0003, Stopped at 0006 after '
    e2e_wait_for 'A   :6B'
    wait_highlighted '0006 F5 30' "the step did not end after the call"
    e2e_terminate
    ;;
wait-asleep)
    # The echo program waits for a key: the run sleeps instead of spinning,
    # and wakes for each key.
    start_example greeting
    go_non_stop
    e2e_wait_for "$greeting"
    shell_pid="$(e2e_tmux display-message -p -t e2e '#{pane_pid}')"
    tarno_pid="$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)"
    [[ -n "$tarno_pid" ]] || e2e_fail "no TARNO process under the shell"
    # Clock ticks of user and system time over two seconds; a spinning run
    # takes about 200 of them.
    cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$tarno_pid/stat"; }
    waiting_ticks() {
        local before after
        before=$(cpu_ticks)
        sleep 2
        after=$(cpu_ticks)
        echo $((after - before))
    }
    used=$(waiting_ticks)
    ((used <= 10)) || e2e_fail "the waiting run took $used clock ticks in 2 s"
    e2e_tmux send-keys -t e2e -l 'wake'
    e2e_wait_for 'wake'
    used=$(waiting_ticks)
    ((used <= 10)) || e2e_fail "after the keys the waiting run took $used clock ticks in 2 s"
    run_menu Home
    e2e_wait_for 'wake, Stopped at 000F'
    e2e_terminate
    ;;
breakpoint-zero)
    # The reset vector takes a breakpoint like any other address: NOP, SJMP 0000.
    printf ':030000000080FD80\n:00000001FF\n' >"$E2E_WORK/restart.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno restart.hex
    e2e_skip_banner
    e2e_keys b
    e2e_wait_for 'Add breakpoint at (CR=PC)? '
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 0000'
    e2e_screen | grep -qF 'Already set!' && e2e_fail "0000 was refused"
    e2e_expect_at 1 1 '0000 00'
    e2e_expect_at 1 41 '*'
    go_non_stop
    e2e_wait_for 'Executing at 0000, Stopped at 0000 after 2 instructions'
    e2e_keys r
    e2e_wait_for 'Remove breakpoint at (CR=PC)? '
    e2e_keys Enter
    e2e_wait_for 'Breakpoints:          '
    e2e_expect_at 1 41 ' '
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

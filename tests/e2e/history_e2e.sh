#!/usr/bin/env bash
# End-to-end scenarios of stepping back with examples/clobber.hex: Backspace
# after steps, U back to a breakpoint, F4 in the memory editor and the
# message window it writes into beneath the editor; and with
# examples/greeting.hex, the keys typed during a run coming again.
# Usage: history_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

start_example() {
    cp "$SOURCE_DIR/examples/$1" "$E2E_WORK/$1"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno "$1"
    e2e_skip_banner
}

# The message window's line after the last greeting begins with the text.
after_last_greeting() {
    e2e_screen | awk -v want="$1" '
        /Hello from the 8051!/ { n = NR }
        n && NR == n + 1 { line = $0 }
        END { exit !(index(line, "│" want " ") == 1) }'
}

# Esc, then End simulation (the run menu's first choice).
end_the_run() {
    e2e_keys Escape
    e2e_wait_for 'End simulation'
    e2e_keys Enter
    e2e_wait_gone 'End simulation'
}

start_clobber() {
    cp "$SOURCE_DIR/examples/clobber.hex" "$E2E_WORK/clobber.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno clobber.hex
    e2e_skip_banner
}

# The PC's line is drawn in the swapped colours (light grey behind).
highlighted() { e2e_tmux capture-pane -e -p -t e2e | grep -F -- "$1" | grep -qF $'\e[47m'; }

wait_highlighted() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until highlighted "$1"; do
        ((SECONDS < deadline)) || e2e_fail "$2"
        sleep 0.1
    done
}

go_non_stop() {
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_gone 'Execute how many instructions'
}

# F4 in the internal memory editor on byte 40, once the editor shows it.
who_wrote_40() {
    e2e_keys i
    e2e_wait_for ' Internal memory '
    e2e_keys F2
    e2e_wait_for 'Edit address? '
    e2e_tmux send-keys -t e2e -l '40'
    e2e_keys Enter
    e2e_keys F4
}

case "$scenario" in
step-back)
    start_clobber
    e2e_keys Space Space Space
    wait_highlighted '0008 0F' "three steps did not reach 0008"
    e2e_keys BSpace
    wait_highlighted '0006 7F 00' "Backspace did not go back to 0006"
    e2e_keys BSpace BSpace
    wait_highlighted '0000 75 81 60' "two more did not go back to 0000"
    e2e_keys BSpace
    e2e_wait_for 'No earlier instruction: the history starts here'
    # Forward again from the start: the same steps.
    e2e_keys Space
    wait_highlighted '0003 75 40 5A' "a step after stepping back did not go on"
    e2e_terminate
    ;;
back-to-breakpoint)
    start_clobber
    e2e_keys b
    e2e_wait_for 'Add breakpoint at (CR=PC)? '
    e2e_tmux send-keys -t e2e -l '18'
    e2e_keys Enter
    e2e_wait_for 'Breakpoints: 0018'
    go_non_stop
    e2e_wait_for 'Executing at 0000, Stopped at 0018'
    go_non_stop
    e2e_wait_for 'Executing at 0018, Stopped at 0018'
    # Once round the loop with a fill of two bytes: 14 instructions.
    e2e_keys x
    e2e_wait_for 'Back at the breakpoint at 0018, 14 instructions back'
    e2e_keys x
    e2e_wait_for 'No breakpoint in the history: back at its start, 6 instructions back'
    wait_highlighted '0000 75 81 60' "X did not go back to the start"
    e2e_terminate
    ;;
who-wrote)
    start_clobber
    go_non_stop
    e2e_wait_for 'Stopped at 0017'
    who_wrote_40
    # The last pass filled 17 bytes: its first MOV @R0,A wrote 40.
    e2e_wait_for ' 001D wrote 0040, 6 instructions ago '
    # The page is memory as it was then: 40 still holds 5A.
    e2e_expect_at 9 4 '0040  5A 00'
    e2e_keys Escape
    e2e_wait_gone ' Internal memory '
    e2e_wait_for '001D wrote 0040, 6 instructions ago'
    # The machine went to the write: the PC on it, R0 pointing at 40.
    wait_highlighted '001D F6' "who-wrote did not go to the writing instruction"
    e2e_wait_for 'R0  :40   [5A]'
    e2e_terminate
    ;;
who-wrote-messages)
    # Lines the answer scrolls up under the editor read whole once it closes.
    start_clobber
    go_non_stop
    e2e_wait_for 'Stopped at 0017'
    e2e_keys k
    e2e_wait_for 'Kill all breakpoints'
    e2e_keys Enter
    e2e_wait_for 'Breakpoints:'
    who_wrote_40
    e2e_wait_for ' 001D wrote 0040, 6 instructions ago '
    e2e_keys Escape
    e2e_wait_gone ' Internal memory '
    e2e_expect_at 19 0 '│clobber.hex: 34 bytes loaded '
    e2e_expect_at 20 0 '│Press F1 for help '
    e2e_expect_at 21 0 '│Executing at 0000, Stopped at 0017 after 784 instructions in '
    e2e_expect_at 22 0 '│Breakpoints: '
    e2e_expect_at 23 0 '│001D wrote 0040, 6 instructions ago '
    e2e_terminate
    ;;
keys-again)
    start_example greeting.hex
    go_non_stop
    e2e_wait_for 'Type something and it comes back.'
    e2e_tmux send-keys -t e2e -l 'hi'
    deadline=$((SECONDS + E2E_TIMEOUT))
    until after_last_greeting hi; do
        ((SECONDS < deadline)) || e2e_fail "the program did not echo hi"
        sleep 0.1
    done
    end_the_run
    e2e_keys x
    e2e_wait_for 'No breakpoint in the history: back at its start'
    # Made again without a key typed: the greeting, then the recorded keys.
    go_non_stop
    deadline=$((SECONDS + E2E_TIMEOUT))
    until after_last_greeting hi; do
        ((SECONDS < deadline)) || e2e_fail "the run made again did not give the program its keys"
        sleep 0.1
    done
    # And the run goes on waiting for new keys.
    e2e_tmux send-keys -t e2e -l '!'
    deadline=$((SECONDS + E2E_TIMEOUT))
    until after_last_greeting 'hi!'; do
        ((SECONDS < deadline)) || e2e_fail "a key typed after the replay did not reach the program"
        sleep 0.1
    done
    end_the_run
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS: $scenario"

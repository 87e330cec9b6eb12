#!/usr/bin/env bash
# Timed mode end to end: the SDCC tick counter (timed_tick.c) gets past its
# wait for three Timer 0 interrupts in batch mode and in the full-screen
# program, where a watchpoint and F4 find the interrupt routine's write.
# Usage: timed_e2e.sh <scenario> <path of tarno> <source directory>
# Exits 77 (skipped) without sdcc.

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

command -v sdcc >/dev/null || { echo "SKIP: sdcc is not installed"; exit 77; }
(cd "$E2E_WORK" && sdcc -mmcs51 -o tick.ihx "$SOURCE_DIR/tests/e2e/timed_tick.c" >/dev/null) ||
    e2e_fail "sdcc could not build timed_tick.c"

case "$scenario" in
tick-batch)
    # Untimed the wait never ends: the limit stops it, P1 untouched.
    out=$("$E2E_BINARY" --batch "$E2E_WORK/tick.ihx" --max 200000 --json 2>/dev/null)
    grep -q '"stop":"count"' <<<"$out" || { echo "FAIL: untimed: $out" >&2; exit 1; }
    out=$("$E2E_BINARY" --batch "$E2E_WORK/tick.ihx" --timed --max 200000 --json 2>/dev/null)
    status=$?
    [ "$status" = 0 ] || { echo "FAIL: timed run exit status $status" >&2; exit 1; }
    grep -q '"stop":"undefined-opcode"' <<<"$out" || { echo "FAIL: timed: $out" >&2; exit 1; }
    # P1 (SFR 90, the 17th byte of "sfr") shows the three ticks.
    sfr=$(sed -n 's/.*"sfr":"\([0-9A-F]*\)".*/\1/p' <<<"$out")
    [ "${sfr:32:2}" = 03 ] || { echo "FAIL: P1 is ${sfr:32:2}, not 03" >&2; exit 1; }
    cycles=$(sed -n 's/.*"cycles":\([0-9]*\).*/\1/p' <<<"$out")
    # Three periods of 922 cycles and the start: 2766 to 4000 cycles.
    { [ "$cycles" -gt 2766 ] && [ "$cycles" -lt 4000 ]; } || { echo "FAIL: $cycles cycles" >&2; exit 1; }
    grep -q '"seconds":0.00' <<<"$out" || { echo "FAIL: no seconds in $out" >&2; exit 1; }
    ;;
tick-screen)
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno /T tick.ihx
    e2e_skip_banner
    e2e_wait_for 'Timed mode at 11.0592 MHz'
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Stopped at'
    e2e_wait_for 'cycles,'
    e2e_wait_for 'simulated at 11.0592 MHz'
    e2e_terminate
    ;;
watch-screen)
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno /T tick.ihx
    e2e_skip_banner
    e2e_wait_for 'Timed mode at 11.0592 MHz'
    # ticks, by name from tick.rst: the routine's second tick writes 02.
    e2e_keys w
    e2e_wait_for 'Watch (SPACE:ADDR[:r|w][TEST], -N removes)? '
    e2e_tmux send-keys -t e2e -l 'ticks:w==02'
    e2e_keys Enter
    e2e_wait_for 'Watchpoints: 1 internal:08:w==02'
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Watchpoint internal:08:w==02: '
    e2e_wait_for 'wrote 02 (was 01)'
    e2e_wait_for 'simulated at 11.0592 MHz'
    # F4 on ticks in the internal memory editor: the write just made.
    e2e_keys i
    e2e_wait_for ' Internal memory '
    e2e_keys F2
    e2e_wait_for 'Edit address? '
    e2e_tmux send-keys -t e2e -l '08'
    e2e_keys Enter
    e2e_keys F4
    e2e_wait_for 'wrote 0008, 1 instruction ago'
    e2e_keys Escape
    e2e_wait_gone ' Internal memory '
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo PASS

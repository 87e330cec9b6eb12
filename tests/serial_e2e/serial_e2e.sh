#!/usr/bin/env bash
# End-to-end scenarios of the serial devices as a user meets them.
# Usage: serial_e2e.sh <scenario> <path of tarno> <path of serial_fake_target>

scenario=$1
E2E_BINARY=$2
FAKE_TARGET=$3
source "$(dirname "$0")/../e2e/tmux_driver.sh"

target_pid=
# The target is waited for, so that it writes nothing after the work folder is gone.
stop_target() {
    if [[ -n "$target_pid" ]]; then
        kill "$target_pid" 2>/dev/null
        wait "$target_pid" 2>/dev/null
    fi
    e2e_cleanup
}
trap stop_target EXIT

# A fake target board on a new pseudo-terminal; sets target_tty.
start_target() {
    "$FAKE_TARGET" "$E2E_WORK/target.name" "$E2E_WORK/wire.log" "$@" &
    target_pid=$!
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [[ -s "$E2E_WORK/target.name" ]]; do
        ((SECONDS < deadline)) || e2e_fail "the fake target did not start"
        sleep 0.05
    done
    target_tty="$(cat "$E2E_WORK/target.name")"
}

# The commands must fit one line of the pane: TARNO is started from the work directory.
ln -s "$E2E_BINARY" "$E2E_WORK/tarno"
E2E_BINARY=./tarno
start_shell() {
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
}

# The SFR window's row of a register, as F shows it.
sfr_row() { printf '%s: %-8s -%s' "$1" "$2" "$3"; }

# A line of the pseudo-terminal, read raw.
read_line_from() {
    timeout 5 head -c "$2" <"$1"
}

case "$scenario" in
link-enabled)
    start_target 90=5A
    start_shell
    e2e_start_tarno /H --com2 "$target_tty"
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is enabled'
    # With the link's port taken, the serial set-up offers only COM1.
    e2e_keys F3
    e2e_wait_for "COM2 $target_tty (hardware link)"
    e2e_keys End Enter
    e2e_wait_for 'COM2 is the hardware link'"'"'s port'
    e2e_terminate
    ;;
link-run)
    # MOV P1,#00; 5 x XRL P1,#03; CPL P1.7; A5. XRL reads the target's P1
    # and CPL its bit, so the target ends with 83 only if every read and
    # write went through.
    write_hex "$E2E_WORK/toggle.hex" 75 90 00 63 90 03 63 90 03 63 90 03 63 90 03 63 90 03 B2 97 A5
    start_target 90=5A
    start_shell
    e2e_start_tarno toggle.hex /H --com2 "$target_tty"
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is enabled'
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Stopped at 0014'
    wire="$(cat "$E2E_WORK/wire.log")"
    [[ "$wire" == "10 00 90 10 03 90 10 00 90 10 03 90 10 00 90 10 03 90 10 83 " ]] ||
        e2e_fail "the link carried \"$wire\""
    e2e_terminate
    ;;
link-late)
    # MOV A,P3; MOV A,TL0; MOV P1,A; A5, with P3's answer 85 ms late: TL0's
    # read must get TL0's value, not P3's late answer. /H=28800 is /H:28800.
    write_hex "$E2E_WORK/late.hex" E5 B0 E5 8A F5 90 A5
    start_target late=85 B0=33 8A=44
    start_shell
    e2e_start_tarno late.hex /H=28800 --com2 "$target_tty"
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is enabled'
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Stopped at 0006'
    wire="$(cat "$E2E_WORK/wire.log")"
    [[ "$wire" == "B0 8A 10 44 " ]] || e2e_fail "the link carried \"$wire\""
    e2e_terminate
    ;;
link-bad-form)
    start_target
    start_shell
    e2e_start_tarno /H9600 --com2 "$target_tty"
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is disabled'
    e2e_expect_at 20 1 '"/H9600" is not /Hardware or /Hardware:baud: hardware emulation is off'
    e2e_terminate
    ;;
link-sfr-window)
    start_target 80=C3 90=5A B0=3C
    start_shell
    e2e_start_tarno /H --com2 "$target_tty"
    e2e_skip_banner
    e2e_keys f
    e2e_wait_for 'SFRs'
    # F shows the target's registers, not the simulator's FF, and asks the
    # target once for each forwarded register on show.
    e2e_wait_for "$(sfr_row A P0 C3)"
    e2e_wait_for "$(sfr_row B P1 5A)"
    e2e_wait_for "$(sfr_row D P3 3C)"
    wire="$(cat "$E2E_WORK/wire.log")"
    [[ "$wire" == "80 90 A0 B0 B8 A8 89 88 C8 8C 8A 8D 8B CD CC CB CA 87 " ]] ||
        e2e_fail "showing the list carried \"$wire\""
    # A change made there is sent, and the list then shows the target's answer.
    e2e_keys b
    e2e_wait_for 'New value for P1? '
    e2e_type 42
    e2e_keys Enter
    e2e_wait_for "$(sfr_row B P1 42)"
    e2e_keys Escape
    e2e_terminate
    ;;
link-unplugged)
    # SJMP $ over MOV A,P1: a loop that reads the target for ever.
    write_hex "$E2E_WORK/poll.hex" E5 90 80 FC
    start_target
    start_shell
    e2e_start_tarno poll.hex /H --com2 "$target_tty"
    e2e_skip_banner
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Executing at 0000'
    kill "$target_pid"
    target_pid=
    e2e_wait_for 'Executing at 0000, Stopped at 0002'
    e2e_wait_for "COM2 $target_tty: closed at the far end: hardware emulation is off"
    # TARNO goes on: the command loop answers.
    e2e_terminate
    ;;
physical-run)
    cp "$(dirname "$0")/../../examples/greeting.hex" "$E2E_WORK/greeting.hex"
    start_shell
    e2e_start_tarno greeting.hex --com1 pty
    e2e_skip_banner
    e2e_wait_for 'COM1 is the pseudo-terminal /dev/pts/'
    pty_name="$(e2e_row 20 | grep -o '/dev/pts/[0-9]*')"
    exec 3<>"$pty_name"
    stty -F "$pty_name" raw -echo
    e2e_keys F3
    e2e_wait_for "COM1 $pty_name"
    e2e_keys Down Enter
    e2e_wait_for '115200 baud'
    e2e_keys Enter
    e2e_wait_for "Serial port on COM1 $pty_name at 9600 baud"
    e2e_keys g
    e2e_wait_for 'Execute how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for 'Executing at 0000'
    greeting="$(timeout 5 head -c 58 <&3 | tr -d '\r\n')"
    [[ "$greeting" == 'Hello from the 8051! Type something and it comes back.' ]] ||
        e2e_fail "the greeting did not come out on the line: \"$greeting\""
    printf 'ok' >&3
    echoed="$(timeout 5 head -c 2 <&3)"
    [[ "$echoed" == ok ]] || e2e_fail "the line's bytes did not come back: \"$echoed\""
    [[ "$(e2e_tmux display-message -p -t e2e '#{cursor_flag}')" == 0 ]] ||
        e2e_fail "the cursor shows during a run in physical mode"
    # Keys typed at TARNO reach nothing, and the screen shows no serial output.
    e2e_tmux send-keys -t e2e -l 'zz'
    sleep 0.3
    e2e_screen | grep -qF 'Hello from' && e2e_fail "physical mode output reached the screen"
    e2e_keys Escape
    # Esc ends the run at once, without the run menu.
    e2e_wait_for 'Stopped at'
    e2e_screen | grep -qF 'End simulation' && e2e_fail "Esc opened the run menu in physical mode"
    extra="$(timeout 0.5 head -c 1 <&3)"
    [[ -z "$extra" ]] || e2e_fail "a key typed at TARNO reached the program: \"$extra\""
    exec 3>&-
    e2e_terminate
    ;;
link-missing)
    start_shell
    e2e_start_tarno /Hardware:9600 --com2 /none/ttyS1
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is disabled'
    e2e_expect_at 20 1 'COM2 /none/ttyS1: No such file or directory: hardware emulation is off'
    e2e_expect_at 21 1 'Press F1 for help'
    e2e_terminate
    ;;
link-bad-rate)
    start_target
    start_shell
    e2e_start_tarno /H:9601 --com2 "$target_tty"
    e2e_skip_banner
    e2e_expect_at 19 1 'Code and data are separate, Hardware emulation is disabled'
    e2e_expect_at 20 1 'No link rate "9601"'
    e2e_terminate
    if [[ -s "$E2E_WORK/wire.log" ]]; then
        e2e_fail "bytes went out on a link that is off: $(cat "$E2E_WORK/wire.log")"
    fi
    ;;
serial-pty)
    start_shell
    e2e_start_tarno --com1 pty
    e2e_skip_banner
    e2e_wait_for 'COM1 is the pseudo-terminal /dev/pts/'
    pty_name="$(e2e_row 20 | grep -o '/dev/pts/[0-9]*')"
    e2e_keys F3
    e2e_wait_for "COM1 $pty_name"
    e2e_keys Down Enter
    e2e_wait_for '115200 baud'
    e2e_keys Enter
    e2e_wait_for "Serial port on COM1 $pty_name at 9600 baud"
    e2e_keys F3
    e2e_wait_for 'Screen and keyboard'
    e2e_keys Up Enter
    e2e_wait_for 'Serial port on the screen and keyboard'
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

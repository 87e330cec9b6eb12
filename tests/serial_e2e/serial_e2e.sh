#!/usr/bin/env bash
# End-to-end scenarios of the serial devices as a user meets them.
# Usage: serial_e2e.sh <scenario> <path of tarno> <path of serial_fake_target>

scenario=$1
E2E_BINARY=$2
FAKE_TARGET=$3
source "$(dirname "$0")/../e2e/tmux_driver.sh"

target_pid=
stop_target() { [[ -n "$target_pid" ]] && kill "$target_pid" 2>/dev/null; e2e_cleanup; }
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

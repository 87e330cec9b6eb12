#!/usr/bin/env bash
# End-to-end scenarios of the animation's pace on the real program in tmux:
# the digit keys set it, the message window's border shows it, the next
# animation keeps it, and waiting between steps neither spins nor holds Esc up.
# Usage: animation_e2e.sh <scenario> <path of tarno> <source directory>

scenario=$1
E2E_BINARY=$2
SOURCE_DIR=$3
source "$(dirname "$0")/tmux_driver.sh"

start_count_example() {
    cp "$SOURCE_DIR/examples/count.hex" "$E2E_WORK/count.hex"
    e2e_start_shell
    e2e_type "cd $E2E_WORK"
    e2e_keys Enter
    e2e_start_tarno count.hex
    e2e_skip_banner
    local shell
    shell=$(e2e_tmux list-panes -t e2e -F '#{pane_pid}')
    TARNO_PID=$(pgrep -P "$shell" -x tarno)
    [[ -n "$TARNO_PID" ]] || e2e_fail "no tarno process under the pane's shell"
}

# CPU time of TARNO so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$TARNO_PID/stat"; }

# A and Enter: an animation without limit, once its pace shows.
animate_non_stop() {
    e2e_keys a
    e2e_wait_for 'Animate how many instructions (CR=Non-stop)? '
    e2e_keys Enter
    e2e_wait_for "$1"
}

# Esc, and the count of the stop line; the pace leaves the border as the
# animation ends, before the stop line is written.
end_animation() {
    e2e_keys Escape
    e2e_wait_gone 'Pace '
    e2e_screen | grep -F ', Stopped at ' | tail -n 1 |
        sed -n 's/.*, Stopped at [0-9A-F]\{4\} after \([0-9]*\) instruction.*/\1/p'
}

case "$scenario" in
pace)
    # Every check holds however busy the machine: a pace is a most, which
    # a slow machine only keeps further below, over a time that surely
    # holds the whole animation (from before its key to after its stop
    # line); that it goes on at all is a state on the screen.
    start_count_example
    # The starting pace, about ten steps a second, in the border's title.
    started=$EPOCHREALTIME
    animate_non_stop 'Pace 5: 10 steps/s, keys 1-9'
    e2e_expect_at 18 0 '┌ Pace 5: 10 steps/s, keys 1-9 ─'
    # Not stopped dead: R7 counts the rounds, from 01 at the third step on.
    deadline=$((SECONDS + E2E_TIMEOUT))
    until e2e_screen | grep -qE 'R7  :([1-9A-F].|0[1-9A-F])'; do
        ((SECONDS < deadline)) || e2e_fail "the animation made no round"
        sleep 0.1
    done
    window_start=$EPOCHREALTIME
    ticks=$(cpu_ticks)
    sleep 1.5
    used=$(( $(cpu_ticks) - ticks ))
    window=$(echo "$EPOCHREALTIME - $window_start" | bc)
    steps=$(end_animation)
    elapsed=$(echo "$EPOCHREALTIME - $started" | bc)
    [[ -n "$steps" ]] || e2e_fail "the stop line gives no count"
    # Not more than the pace allows: a first step at once, one each 100 ms.
    limit=$(echo "$elapsed * 10 + 1" | bc | cut -d. -f1)
    ((steps >= 3 && steps <= limit)) || e2e_fail "$steps steps in $elapsed s at 10 steps/s"
    # Waiting between steps sleeps: under a tenth of the time on the CPU.
    hz=$(getconf CLK_TCK)
    (($(echo "$used * 10 < $hz * $window" | bc) == 1)) || e2e_fail "$used ticks of CPU in $window s between paced steps"
    e2e_expect_at 18 0 '┌──────────'

    # 1 is the slowest pace; the next animation keeps it.
    animate_non_stop 'Pace 5: 10 steps/s'
    e2e_keys 1
    e2e_wait_for 'Pace 1: 2 steps/s, keys 1-9'
    end_animation >/dev/null
    started=$EPOCHREALTIME
    animate_non_stop 'Pace 1: 2 steps/s, keys 1-9'
    # Esc between two steps half a second apart ends it with no step after
    # it: no more than the steps due before the stop line was seen.
    steps=$(end_animation)
    elapsed=$(echo "$EPOCHREALTIME - $started" | bc)
    limit=$(echo "$elapsed * 2 + 1" | bc | cut -d. -f1)
    ((steps >= 1 && steps <= limit)) || e2e_fail "$steps steps in $elapsed s at 2 steps/s"

    # 9 is no pause: faster than the pace before it could ever go.
    started=$EPOCHREALTIME
    animate_non_stop 'Pace 1'
    e2e_keys 9
    e2e_wait_for 'Pace 9: no pause, keys 1-9'
    sleep 0.5
    steps=$(end_animation)
    elapsed=$(echo "$EPOCHREALTIME - $started" | bc)
    limit=$(echo "$elapsed * 2 + 2" | bc | cut -d. -f1)
    ((steps > limit)) || e2e_fail "only $steps steps without pause in $elapsed s, no more than at 2 steps/s"
    e2e_terminate
    ;;
*)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Speed of a full-speed G run in the full-screen program against batch mode
# on the same program, bench/go_run.asm, which prints how many passes of its
# loop it has made.
# usage: scripts/bench_go_run.sh BUILD/tarno [SECONDS]
# The G run goes for SECONDS (default 5) in an 80x25 tmux pane and is ended
# with Esc and "End simulation"; its instructions are the passes it printed
# times the instructions of one pass, which batch mode tells. Batch mode runs
# BATCH_INSTRUCTIONS (default 1000000000). With python3 it also times the
# terminal's writes during a run (scripts/bench_output_gaps.py). The last line is
# "G run R instr/s, batch R instr/s, ratio N".
set -euo pipefail

tarno=$(realpath "${1:?usage: $0 BUILD/tarno [SECONDS]}")
seconds=${2:-5}
batch_instructions=${BATCH_INSTRUCTIONS:-1000000000}
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in sdas8051 sdld tmux; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
socket="tarno-bench-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp "$root/bench/go_run.asm" "$work/"
(cd "$work" && sdas8051 -plosgff go_run.rel go_run.asm && sdld -i go_run.ihx go_run.rel >/dev/null)

now() { date +%s.%N; }
# The last pass count a run printed: four hex digits after a carriage return.
last_count() { tr '\r' '\n' | grep -aoE '^[0-9A-F]{4}' | tail -n 1; }

# Batch mode: its time, and the instructions of one pass. It runs before and
# after the G run, and the two times are averaged, so that a change in the
# machine's load while the benchmark runs weighs on both sides alike.
batch_run() {
  local start end
  start=$(now)
  "$tarno" --batch "$work/go_run.ihx" --max "$batch_instructions" >"$work/batch.out" 2>/dev/null
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
batch_first=$(batch_run)
batch_passes=$((16#$(last_count <"$work/batch.out")))
pass_instructions=$(awk -v n="$batch_instructions" -v p="$batch_passes" 'BEGIN { printf "%.1f", n / p }')

screen_has() { tm capture-pane -p -t bench | grep -qF -- "$1"; }
wait_for() {
  local deadline=$((SECONDS + 20))
  until screen_has "$1"; do
    ((SECONDS < deadline)) || { echo "bench: \"$1\" did not appear" >&2; tm capture-pane -p -t bench >&2; exit 1; }
    sleep 0.05
  done
}

tm new-session -d -x 80 -y 25 -s bench \
  env TERM=tmux-256color LC_ALL=C.UTF-8 "$tarno" "$work/go_run.ihx"
tm set-option -g status off >/dev/null
wait_for '>>> TARNO <<<'
tm send-keys -t bench x
wait_for 'Press F1 for help'
tm send-keys -t bench g
wait_for 'Execute how many instructions'
start=$(now)
tm send-keys -t bench Enter
sleep "$seconds"
end=$(now)
tm send-keys -t bench Escape
wait_for 'End simulation'
tm send-keys -t bench Enter
wait_for ', Stopped at'
line=$(tm capture-pane -p -t bench | grep -F ', Stopped at' | tail -n 1)
go_passes=$((16#$(sed -n 's/.*\([0-9A-F]\{4\}\), Stopped at.*/\1/p' <<<"$line")))
tm send-keys -t bench Escape
wait_for 'Terminate TARNO'
tm send-keys -t bench y
go_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
batch_second=$(batch_run)
batch_seconds=$(awk -v a="$batch_first" -v b="$batch_second" 'BEGIN { printf "%.6f", (a + b) / 2 }')

# How promptly the output reached the terminal, where python3 is at hand.
if command -v python3 >/dev/null; then
  "$root/scripts/bench_output_gaps.py" "$tarno" "$work/go_run.ihx" 2
fi

# Half a pass, on average, ran after the last count shown.
echo "batch: $batch_instructions instructions in $batch_first s and $batch_second s ($batch_passes passes of $pass_instructions)"
echo "G run: $go_passes passes in $go_seconds s"
awk -v gp="$go_passes" -v pi="$pass_instructions" -v gs="$go_seconds" -v bi="$batch_instructions" -v bs="$batch_seconds" 'BEGIN {
  g = (gp + 0.5) * pi / gs; b = bi / bs
  printf "G run %.2e instr/s, batch %.2e instr/s, ratio %.3f\n", g, b, g / b
}'

#!/usr/bin/env bash
# Speed of TARNO's batch mode against ucsim's s51 on the same HEX file.
# usage: scripts/bench.sh BUILD/tarno
# TARNO runs bench/bench.asm to its end (about 1e9 instructions); s51, being
# slower, runs its first S51_INSTRUCTIONS (default 15000000). Both rates come
# from wall-clock times; s51's start-up is measured apart and taken off.
# The last line is "tarno R instr/s, s51 R instr/s, ratio N"; then
# scripts/bench_go_run.sh compares a G run with batch mode.
set -euo pipefail

tarno=${1:?usage: $0 BUILD/tarno}
s51_instructions=${S51_INSTRUCTIONS:-15000000}
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in sdas8051 sdld s51; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed (Debian packages sdcc, sdcc-ucsim)" >&2; exit 1; }
done
[ -x "$tarno" ] || { echo "bench: no tarno at $tarno" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sdas8051 -plosgff "$work/bench.rel" "$root/bench/bench.asm"
sdld -i "$work/bench.ihx" "$work/bench.rel" >/dev/null

now() { date +%s.%N; }
json_number() { sed -n "s/.*\"$1\":\([0-9.eE+-]*\).*/\1/p"; }

start=$(now)
report=$("$tarno" --batch "$work/bench.ihx" --json 2>/dev/null)
end=$(now)
tarno_count=$(json_number instructions <<<"$report")
stop=$(sed -n 's/.*"stop":"\([a-z-]*\)".*/\1/p' <<<"$report")
[ "$stop" = undefined-opcode ] || { echo "bench: tarno stopped by $stop, not on the closing A5" >&2; exit 1; }
tarno_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')

s51_run() {
  cat >"$work/s51.cmd" <<CMD
set error stack off
file "$work/bench.ihx"
pc 0
step $1
state
CMD
  s51 -t 8052 -X 12M -b -C "$work/s51.cmd" </dev/null
}
start=$(now)
s51_run 1 >/dev/null
end=$(now)
s51_startup=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
start=$(now)
s51_output=$(s51_run "$s51_instructions")
end=$(now)
s51_count=$(sed -n 's/^Inst= \([0-9]*\).*/\1/p' <<<"$s51_output" | tail -n 1)
[ -n "$s51_count" ] || { echo "bench: no instruction count from s51" >&2; exit 1; }
s51_seconds=$(awk -v a="$start" -v b="$end" -v s="$s51_startup" 'BEGIN { t = b - a - s; if (t <= 0) t = b - a; printf "%.6f", t }')

echo "tarno: $tarno_count instructions in $tarno_seconds s"
echo "s51:   $s51_count instructions in $s51_seconds s (start-up of $s51_startup s taken off)"
awk -v tc="$tarno_count" -v ts="$tarno_seconds" -v sc="$s51_count" -v ss="$s51_seconds" 'BEGIN {
  t = tc / ts; s = sc / ss
  printf "tarno %.2e instr/s, s51 %.2e instr/s, ratio %.0f\n", t, s, t / s
}'

# A G run in the full-screen program against batch mode.
"$root/scripts/bench_go_run.sh" "$tarno"

#!/usr/bin/env bash
# Speed of TARNO's batch mode against ucsim's s51 on the same HEX files.
# usage: scripts/bench.sh BUILD/tarno
#
# Two programs, each built here from bench/: bench.c (SDCC-compiled C: CRC16,
# a bubble sort, 16- and 32-bit library arithmetic) and bench.asm (a hand-made
# mix). TARNO runs each to its closing A5 (about 1e9 instructions); s51, being
# slower, runs its first S51_INSTRUCTIONS (default 15000000). Rates come from
# wall-clock times; s51's start-up is measured apart and taken off. Each
# program is measured BENCH_RUNS times (default 9), TARNO and s51 taking turns,
# and the median of the turns' ratios is its ratio.
#
# Timed mode has a line of its own: bench/timed.c (a Timer 0 interrupt at
# 1 kHz and interrupt-driven serial output at 9600 baud, 11.0592 MHz) run
# with --timed against s51, which always keeps time, at the same clock.
#
# Lines of the share of TARNO's own speed a run keeps with something on, each
# from BENCH_RUNS turns of a run with it and one without, the median of the
# turns' ratios: "history" for the record kept for stepping back (bench.c to
# its end), and "watch" and "watch-timed" for one watchpoint that never hits,
# a write to internal RAM and one to external data, on bench.c untimed and
# with --timed --xtal 11.0592M. A watchpoint takes the careful path, some 45
# times slower, so those runs stop after WATCH_INSTRUCTIONS (default
# 30000000, about 2 s with the watchpoint) rather than at the A5, with it and
# without; the four lines take about a minute and a half. While batch mode
# refuses watchpoints in timed mode, "watch-timed" says so in one line.
#
# Benchmarks of another kind (scripts/bench_go_run.sh: a G run in the
# full-screen program against batch mode) are scripts of their own, called
# with the tarno path in the list near the end. The last line of the whole
# run gives the lower of the two ratios against s51.
set -euo pipefail

tarno=${1:?usage: $0 BUILD/tarno}
s51_instructions=${S51_INSTRUCTIONS:-15000000}
watch_instructions=${WATCH_INSTRUCTIONS:-30000000}
runs=${BENCH_RUNS:-9}
root=$(cd "$(dirname "$0")/.." && pwd)

for tool in sdcc sdas8051 sdld s51; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed (Debian packages sdcc, sdcc-ucsim)" >&2; exit 1; }
done
[ -x "$tarno" ] || { echo "bench: no tarno at $tarno" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
# Both simulators run on the same core (BENCH_CORE, by default the last one),
# so that neither gains from the host's other cores being quieter.
core=${BENCH_CORE:-$(($(nproc) - 1))}
on_one_core() { if command -v taskset >/dev/null; then taskset -c "$core" "$@"; else "$@"; fi; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
json_number() { sed -n "s/.*\"$1\":\([0-9.eE+-]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# tarno_rate HEX [OPTION]...: one full run to the closing A5; prints instructions/s.
tarno_rate() {
  local start end report count stop hex=$1
  shift
  start=$(now)
  report=$(on_one_core "$tarno" --batch "$hex" --json "$@" 2>/dev/null)
  end=$(now)
  count=$(json_number instructions <<<"$report")
  stop=$(sed -n 's/.*"stop":"\([a-z-]*\)".*/\1/p' <<<"$report")
  [ "$stop" = undefined-opcode ] || { echo "bench: tarno stopped on $hex by $stop, not on the closing A5" >&2; exit 1; }
  awk -v c="$count" -v t="$(seconds_between "$start" "$end")" 'BEGIN { printf "%.6e\n", c / t }'
}

s51_session() {
  cat >"$work/s51.cmd" <<CMD
set error stack off
file "$1"
pc 0
step $2
state
CMD
  on_one_core s51 -t 8052 -X "$s51_clock" -b -C "$work/s51.cmd" </dev/null
}
s51_clock=12M

# s51_rate HEX: the first S51_INSTRUCTIONS instructions; prints instructions/s.
s51_rate() {
  local start end startup output count
  start=$(now)
  s51_session "$1" 1 >/dev/null
  end=$(now)
  startup=$(seconds_between "$start" "$end")
  start=$(now)
  output=$(s51_session "$1" "$s51_instructions")
  end=$(now)
  count=$(sed -n 's/^Inst= \([0-9]*\).*/\1/p' <<<"$output" | tail -n 1)
  [ -n "$count" ] || { echo "bench: no instruction count from s51 on $1" >&2; exit 1; }
  awk -v c="$count" -v a="$start" -v b="$end" -v s="$startup" \
    'BEGIN { t = b - a - s; if (t <= 0) t = b - a; printf "%.6e\n", c / t }'
}

ratios=()

# measure NAME HEX [TARNO OPTION]...: BENCH_RUNS turns of both simulators, one straight after
# the other. The ratio is the median of the turns' own ratios: the host's
# speed drifts over a run of the script, and each turn's two measurements
# share the moment they were taken.
measure() {
  local name=$1 hex=$2 tarno_rates=() s51_rates=() turn_ratios=() t s ratio
  shift 2
  for ((run = 0; run < runs; run++)); do
    t=$(tarno_rate "$hex" "$@")
    s=$(s51_rate "$hex")
    tarno_rates+=("$t")
    s51_rates+=("$s")
    turn_ratios+=("$(awk -v t="$t" -v s="$s" 'BEGIN { printf "%.2f", t / s }')")
  done
  t=$(printf '%s\n' "${tarno_rates[@]}" | median)
  s=$(printf '%s\n' "${s51_rates[@]}" | median)
  ratio=$(printf '%s\n' "${turn_ratios[@]}" | median | awk '{ printf "%.0f", $1 }')
  printf '%-10s tarno %s instr/s\n' "$name" "$(printf '%.3g ' "${tarno_rates[@]}")"
  printf '%-10s s51   %s instr/s\n' "$name" "$(printf '%.3g ' "${s51_rates[@]}")"
  printf '%-10s turns %s\n' "$name" "$(printf '%.0f ' "${turn_ratios[@]}")"
  awk -v n="$name" -v t="$t" -v s="$s" -v r="$ratio" \
    'BEGIN { printf "%-10s median: tarno %.3e instr/s, s51 %.3e instr/s, ratio %s\n", n, t, s, r }'
  ratios+=("$name=$ratio")
}

sdcc -mmcs51 --std-c99 -o "$work/bench_c.ihx" "$root/bench/bench.c" >/dev/null
sdas8051 -plosgff "$work/bench_asm.rel" "$root/bench/bench.asm"
sdld -i "$work/bench_asm.ihx" "$work/bench_asm.rel" >/dev/null
sdcc -mmcs51 --std-c99 -o "$work/timed.ihx" "$root/bench/timed.c" >/dev/null

echo "load: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"
measure C "$work/bench_c.ihx"
measure assembly "$work/bench_asm.ihx"
s51_clock=11.0592M
measure timed "$work/timed.ihx" --timed --xtal 11.0592M
s51_clock=12M

# run_rate HEX OPTION...: one batch run; prints how it stopped and its rate by
# its own clock ("count 4.9e+08"). That clock (the report's host_seconds) leaves
# the loading out, so a run of a tenth of a second is timed as truly as a long one.
run_rate() {
  local report stop count seconds
  report=$(on_one_core "$tarno" --batch "$@" --json 2>"$work/stderr") ||
    { echo "bench: tarno --batch $* failed: $(head -c 400 "$work/stderr")" >&2; exit 1; }
  stop=$(sed -n 's/.*"stop":"\([a-z-]*\)".*/\1/p' <<<"$report")
  count=$(json_number instructions <<<"$report")
  seconds=$(json_number host_seconds <<<"$report")
  awk -v s="$stop" -v c="$count" -v t="$seconds" 'BEGIN { printf "%s %.6e\n", s, c / t }'
}

# share_of_speed LABEL HEX OPTION... -- EXTRA...: BENCH_RUNS turns of a run with
# the OPTIONs and one with the EXTRAs as well, on the same core one after the
# other; prints "LABEL on R instr/s, off R instr/s: P % of the speed", the
# rates' medians and P the median of the turns' ratios. The two runs of a turn
# must stop alike: a watchpoint meant never to hit that hits fails the bench.
share_of_speed() {
  local label=$1 hex=$2 base=() on_rates=() off_rates=() turns=() on off
  shift 2
  while [ "$1" != -- ]; do base+=("$1"); shift; done
  shift
  for ((run = 0; run < runs; run++)); do
    off=$(run_rate "$hex" "${base[@]}")
    on=$(run_rate "$hex" "${base[@]}" "$@")
    [ "${on% *}" = "${off% *}" ] ||
      { echo "bench: $label: with $* the run stopped by ${on% *}, without by ${off% *}" >&2; exit 1; }
    off_rates+=("${off#* }")
    on_rates+=("${on#* }")
    turns+=("$(awk -v a="${on#* }" -v b="${off#* }" 'BEGIN { printf "%.5f", a / b }')")
  done
  awk -v l="$label" -v on="$(printf '%s\n' "${on_rates[@]}" | median)" \
    -v off="$(printf '%s\n' "${off_rates[@]}" | median)" -v r="$(printf '%s\n' "${turns[@]}" | median)" \
    'BEGIN { printf "%-9s on %.3e instr/s, off %.3e instr/s: %.1f %% of the speed\n", l, on, off, r * 100 }'
}

# The record the screen program keeps for stepping back (batch --history),
# on and off, on the C program run to its end; the share is the part of its
# speed a run keeps with it on. Then a run long enough to fill the record's
# 64 MB, with the peak memory it took (GNU time, when installed).
share_of_speed history "$work/bench_c.ihx" -- --history
if [ -x /usr/bin/time ]; then
  sdas8051 -plosgff "$work/go_run.rel" "$root/bench/go_run.asm"
  sdld -i "$work/go_run.ihx" "$work/go_run.rel" >/dev/null
  for flag in "" --history; do
    /usr/bin/time -f '%M' -o "$work/peak" "$tarno" --batch "$work/go_run.ihx" --max 5000000000 $flag >/dev/null 2>&1
    peak=$(tail -n 1 "$work/peak")
    echo "history   5e9 instructions ${flag:-without --history}: peak memory $((peak / 1024)) MB"
  done
fi

# One watchpoint that never hits, on the C program, untimed and timed: a write
# of AA into internal 7F (the start-up code's clearing of internal RAM writes
# 00 there, nothing else writes it at all: the stack stays below 35) and any
# write to data FF00 (the program's variables end at 0260). Each run, with and
# without the watchpoint, stops after WATCH_INSTRUCTIONS.
watches=(internal:7F:w==AA data:FF00:w)
for watch in "${watches[@]}"; do
  share_of_speed "watch      untimed $watch" "$work/bench_c.ihx" --max "$watch_instructions" -- --watch "$watch"
done
# Batch mode still refuses watchpoints in timed mode; until it takes them the
# line says so and the bench goes on.
if refusal=$("$tarno" --batch "$work/bench_c.ihx" --timed --xtal 11.0592M --max 1 --watch "${watches[0]}" \
  2>&1 >/dev/null); then
  for watch in "${watches[@]}"; do
    share_of_speed "watch-timed  $watch" "$work/bench_c.ihx" --max "$watch_instructions" --timed --xtal 11.0592M \
      -- --watch "$watch"
  done
elif grep -q 'not available in timed mode' <<<"$refusal"; then
  echo "watch-timed  not available (watchpoints refused in timed mode)"
else
  echo "bench: tarno refused a watchpoint in timed mode: $refusal" >&2
  exit 1
fi

echo "load after: $(cut -d " " -f 1-3 /proc/loadavg)"

for script in "$root/scripts/bench_go_run.sh"; do
  "$script" "$tarno"
done

lowest=$(printf '%s\n' "${ratios[@]}" | sort -t = -k 2 -g | head -n 1)
echo "lowest ratio against s51: ${lowest%%=*}, ratio ${lowest#*=}"

#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time each.
# usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
# The corpus of each target grows in fuzz/corpus-<target> (ignored by git)
# from the committed seeds in fuzz/seeds/<target>, which are only read;
# crashes are kept in BUILD_DIR/crash-<target>-*. Exit 1 when any target
# found a crash, a leak or a time-out, 2 on bad usage.
set -uo pipefail

build=${1:-}
seconds=${2:-}
if [ -z "$build" ] || ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)

status=0
for target in fuzz_loader fuzz_execution fuzz_key_decoder fuzz_symbols fuzz_expressions; do
  binary=$build/fuzz/$target
  if [ ! -x "$binary" ]; then
    echo "run-fuzzers: $binary is missing (build with -DTARNO_FUZZ=ON)" >&2
    status=1
    continue
  fi
  corpus=$root/fuzz/corpus-$target
  seeds=$root/fuzz/seeds/$target
  mkdir -p "$corpus"
  # libFuzzer writes what it finds into the first folder only.
  folders=("$corpus")
  [ -d "$seeds" ] && folders+=("$seeds")
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/crash-$target-")
  [ -f "$root/fuzz/${target#fuzz_}.dict" ] && options+=(-dict="$root/fuzz/${target#fuzz_}.dict")
  # Code images need length from the start; short ones mostly run 00 (NOP).
  [ "$target" = fuzz_execution ] && options+=(-max_len=4096 -len_control=0)
  # Files longer than one read of the loader, so that records cross its pieces.
  [ "$target" = fuzz_loader ] && options+=(-max_len=40000)
  # Symbol files of a few records and more.
  [ "$target" = fuzz_symbols ] && options+=(-max_len=16384)
  echo "== $target for ${seconds}s"
  # The outer limit only guards against a hang that libFuzzer itself misses.
  timeout --kill-after=10 $((seconds + 120)) "$binary" "${options[@]}" "${folders[@]}" >"$build/$target.log" 2>&1
  result=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$build/$target.log" || true
  if [ $result -ne 0 ]; then
    echo "run-fuzzers: $target failed (exit $result); log in $build/$target.log:" >&2
    grep -E 'ERROR|SUMMARY|artifact|Test unit written' "$build/$target.log" >&2 || tail -n 20 "$build/$target.log" >&2
    status=1
  fi
done
exit $status

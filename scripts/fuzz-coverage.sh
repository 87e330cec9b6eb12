#!/usr/bin/env bash
# How much of the processor's code, the run loop above all, the execution fuzz
# target reaches: builds the fuzz targets with clang's source-based coverage
# (build-coverage), runs the target over its committed seeds, then fuzzes for
# SECONDS more from them, and prints after each llvm-cov's figures for src/cpu
# and how many of the run loop's handlers were entered. The seeds are only read; the profiles and the grown
# corpus go to a scratch folder that is removed at the end.
# usage: scripts/fuzz-coverage.sh [SECONDS]   (60 when not given)
set -euo pipefail

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-coverage
target=fuzz_execution
for tool in clang++ llvm-profdata llvm-cov; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz-coverage: $tool is missing (Debian packages clang, llvm)" >&2
    exit 1
  fi
done

coverage="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNO_FUZZ=ON -DTARNO_TESTS=OFF -DCMAKE_CXX_FLAGS="$coverage" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target "$target"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
binary=$build/fuzz/$target
seeds=$root/fuzz/seeds/$target
options=(-max_len=4096 -len_control=0 -timeout=10 -rss_limit_mb=2048)

# The file that writes out the loop's handlers.
loop_file=$(grep -l 'TARNO_HANDLER_SET(TARNO_HANDLER' "$root"/src/cpu/*.cpp | head -n 1)

report() {
  local title=$1
  shift
  llvm-profdata merge -o "$scratch/merged.profdata" "$@"
  echo "== $title"
  # Every file of src/cpu, so that the loop's file shows whatever its name.
  llvm-cov report "$binary" -instr-profile="$scratch/merged.profdata" "$root"/src/cpu/*.cpp "$root"/src/cpu/*.h |
    sed "s|$root/||"
  if [ -n "$loop_file" ]; then
    llvm-cov export "$binary" -instr-profile="$scratch/merged.profdata" "$loop_file" >"$scratch/loop.json"
    "$root/scripts/count-loop-handlers.py" "$scratch/loop.json" "$loop_file"
  fi
}

LLVM_PROFILE_FILE=$scratch/seeds.profraw "$binary" "${options[@]}" -runs=0 "$seeds" >"$scratch/seeds.log" 2>&1
report "the seeds of fuzz/seeds/$target" "$scratch/seeds.profraw"

mkdir "$scratch/corpus"
LLVM_PROFILE_FILE=$scratch/fuzz.profraw "$binary" "${options[@]}" -max_total_time="$seconds" \
  "$scratch/corpus" "$seeds" >"$scratch/fuzz.log" 2>&1
report "the seeds and ${seconds}s of fuzzing" "$scratch/seeds.profraw" "$scratch/fuzz.profraw"

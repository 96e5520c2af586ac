#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz and runs each for N seconds (default 20).
#   fuzz/run.sh [SECONDS]
set -euo pipefail
SECONDS_PER_TARGET="${1:-20}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TT_FUZZ_BUILD:-$ROOT/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DTT_FUZZ=ON -DTT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$BUILD" fuzz_tables fuzz_template >/dev/null
for target in fuzz_tables fuzz_template; do
  corpus="$ROOT/fuzz/corpus/${target#fuzz_}"
  work="$BUILD/fuzz-corpus/${target#fuzz_}"
  mkdir -p "$work"
  echo "== $target (${SECONDS_PER_TARGET}s)"
  # Seeds stay read-only in the repo; new finds go to the build folder.
  "$BUILD/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$corpus" 2>&1 | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)" || true
  test "${PIPESTATUS[0]}" -eq 0
done

#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, a bounded soak under
# the sanitizers, a short save torture and a short fuzz run of every target.
# Every build treats warnings as errors. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# Window tests need a display; Xvfb gives one when there is none.
run_display() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1080x1920x24" "$@"
  else
    "$@"
  fi
}
stamp() { date +%s; }
t0=$(stamp)

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTT_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
t1=$(stamp)
echo "== tests"
run_display ctest --test-dir build -j"$JOBS" --timeout 900
t2=$(stamp)

echo "== build (address + undefined sanitizers)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON -DTT_BENCH=OFF -DTT_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
t3=$(stamp)
echo "== tests under sanitizers"
# Windows too: the system libraries' own leaks (the GL driver, X11, D-Bus) are
# suppressed by name, so ours still fail the run.
SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-system.supp:print_suppressions=0" \
  run_display ctest --test-dir build-asan -j"$JOBS" --timeout 1800
t4=$(stamp)

echo "== soak sample under sanitizers (the long soak: scripts/soak.sh)"
scripts/soak.sh --levels 1-10 --runs 1 --idle-seconds 3600 --window-seconds 20
t5=$(stamp)

echo "== save torture, 30 kills (the long one: scripts/save-torture.py --kills 500)"
python3 scripts/save-torture.py --kills 30 --seed "${TORTURE_SEED:-1}"
t6=$(stamp)

echo "== short fuzz run (the long one: fuzz/run.sh 600)"
TT_WERROR=ON fuzz/run.sh "${FUZZ_SECONDS:-5}"
t7=$(stamp)

echo "== timings: build $((t1 - t0)) s, tests $((t2 - t1)) s, sanitizer build $((t3 - t2)) s, sanitizer tests $((t4 - t3)) s, soak $((t5 - t4)) s, torture $((t6 - t5)) s, fuzz $((t7 - t6)) s"

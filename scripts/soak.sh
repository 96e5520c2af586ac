#!/usr/bin/env bash
# Soak under AddressSanitizer + UndefinedBehaviorSanitizer: the level lab, a long
# idle run headless, and an idle run in a real window (Xvfb when there is no
# display). Any sanitizer report, leak, crash or error logged fails the soak.
#   scripts/soak.sh [--levels FIRST-LAST] [--runs K] [--idle-seconds S] [--window-seconds S]
# The defaults are the long soak (every level 3 times, 8 h of idle game time,
# 10 min in a window); scripts/test.sh runs a bounded sample. Windowed runs use
# scripts/lsan-system.supp for the leaks of the system libraries themselves
# (the GL driver, X11, D-Bus), so our own leaks still fail the run.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
LEVELS=1-30 RUNS=3 IDLE=28800 WINDOW=600
while [ $# -gt 0 ]; do
  case $1 in
    --levels) LEVELS=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --idle-seconds) IDLE=$2; shift 2 ;;
    --window-seconds) WINDOW=$2; shift 2 ;;
    *) echo "soak: unknown argument $1 (see the top of $0)" >&2; exit 2 ;;
  esac
done

BUILD="${TT_ASAN_BUILD:-$ROOT/build-asan}"
if [ ! -x "$BUILD/tumbletown" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON -DTT_BENCH=OFF >/dev/null
  cmake --build "$BUILD" --target tumbletown tt_sounds
fi
BIN="$BUILD/tumbletown"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-system.supp:print_suppressions=0"
WORK=$(mktemp -d /tmp/tt-soak-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
stamp() { date +%s; }
failed=0

# What a run's report says: result, frames and errors logged.
summary() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print("%s, %d frames, %d errors logged" % (r["result"], r["frames"], r["errors_logged"])); sys.exit(1 if r["errors_logged"] else 0)' "$1"
}

t0=$(stamp)
echo "== soak: level lab $LEVELS, $RUNS runs each, under the sanitizers"
if "$BIN" --headless --quiet --lab "$LEVELS" --runs "$RUNS" > "$WORK/lab.txt" 2>&1; then
  echo "   clean: $(($(wc -l < "$WORK/lab.txt") - 1)) levels in $(($(stamp) - t0)) s"
else
  failed=1
  echo "   FAILED:"; tail -40 "$WORK/lab.txt"
fi

# A returning player: one level played, then the main screen left alone.
"$BIN" --headless --quiet --bot --levels 1 --data-dir "$WORK/save" > /dev/null

t1=$(stamp)
echo "== soak: idle on the main screen for $IDLE s of game time (headless)"
if "$BIN" --headless --quiet --frame-ms 100 --max-seconds "$IDLE" --data-dir "$WORK/save" --report "$WORK/idle.json" \
    > "$WORK/idle.txt" 2>&1 && line=$(summary "$WORK/idle.json"); then
  echo "   clean: $line, in $(($(stamp) - t1)) s"
else
  failed=1
  echo "   FAILED:"; tail -40 "$WORK/idle.txt"; [ -f "$WORK/idle.json" ] && summary "$WORK/idle.json" || true
fi

t2=$(stamp)
echo "== soak: idle in a window for $WINDOW s of game time"
window=("$BIN" --quiet --frame-ms 25 --max-seconds "$WINDOW" --data-dir "$WORK/save" --report "$WORK/window.json")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  window=(xvfb-run -a -s "-screen 0 1080x1920x24" "${window[@]}")
fi
if "${window[@]}" > "$WORK/window.txt" 2>&1 && line=$(summary "$WORK/window.json"); then
  echo "   clean: $line, in $(($(stamp) - t2)) s"
else
  failed=1
  echo "   FAILED:"; tail -60 "$WORK/window.txt"
fi
exit $failed

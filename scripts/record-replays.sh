#!/usr/bin/env bash
# Re-records the golden replays the tests play back (app/tests/replays/), each on
# a fresh save, and checks that every new one replays to its recorded end.
# Run it after a change that alters play on purpose (content, rules, physics,
# the bot), then commit the files it writes:
#
#   bash scripts/record-replays.sh              # build the game, record them all
#   BUILD=other-build bash scripts/record-replays.sh
#
# A replay records the content's hash, so after any change under assets/ the old
# ones refuse to play: that is when this is due.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
OUT=app/tests/replays

# name | flags of the recorded run (the bot plays; --seed makes it reproducible).
# The names say what was played, not how it ended: that changes with the game.
RUNS=(
  "tutorial|--bot --level 1 --seed 1"
  "level-3|--bot --level 3 --seed 7"
  "level-14|--bot --level 14 --seed 3"
  "session-3-levels|--bot --levels 3 --seed 3"
)

cmake --build "$BUILD" --target tumbletown -j"${JOBS:-6}" >/dev/null
GAME="$BUILD/tumbletown"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

for run in "${RUNS[@]}"; do
  name=${run%%|*}
  read -r -a flags <<<"${run#*|}"
  "$GAME" --headless --quiet --data-dir "$TMP/$name" "${flags[@]}" --record "$TMP/$name.replay" >"$TMP/$name.log" ||
    { echo "record-replays: $name: the recorded run failed:"; cat "$TMP/$name.log"; exit 1; }
  "$GAME" --headless --quiet --replay "$TMP/$name.replay" >"$TMP/$name.check" ||
    { echo "record-replays: $name does not replay to its recorded end:"; cat "$TMP/$name.check"; exit 1; }
  echo "record-replays: $name: $(head -n 1 "$TMP/$name.log")"
done

# Only now, with every one recorded and checked, replace the old set.
rm -f "$OUT"/*.replay
for run in "${RUNS[@]}"; do
  name=${run%%|*}
  mv "$TMP/$name.replay" "$OUT/$name.replay"
done
echo "record-replays: wrote ${#RUNS[@]} replays to $OUT"

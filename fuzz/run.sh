#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz and runs each for N seconds (default 20),
# printing one summary line per target (executions, time, result).
#   fuzz/run.sh [SECONDS] [TARGET...]
# Seeds: fuzz/corpus/<name> (read-only) and files taken from the shipped content;
# new finds go to build-fuzz/fuzz-corpus/<name>, crashes to build-fuzz/fuzz-crashes.
set -euo pipefail
SECONDS_PER_TARGET="${1:-20}"
shift || true
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TT_FUZZ_BUILD:-$ROOT/build-fuzz}"
ALL=(fuzz_tables fuzz_template fuzz_stores fuzz_settings fuzz_layout fuzz_wav fuzz_png fuzz_material fuzz_atlas
     fuzz_prefs_file fuzz_net)
[ $# -gt 0 ] && TARGETS=("$@") || TARGETS=("${ALL[@]}")

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DTT_FUZZ=ON -DTT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTT_WERROR="${TT_WERROR:-OFF}" >/dev/null
ninja -C "$BUILD" "${TARGETS[@]}" >/dev/null

# Seeds taken from the content the game ships (copied, never written back).
seed_from_assets() {
  local name=$1 dir=$2
  shift 2
  for pattern in "$@"; do
    for f in $ROOT/assets/$pattern; do [ -f "$f" ] && cp -n "$f" "$dir/" || true; done
  done
}
seeds() {
  local name=$1 dir=$2
  case $name in
    fuzz_settings)
      cp -n "$ROOT/config/default.json" "$dir/"
      # Deep enough to exhaust the stack of a recursive reader.
      [ -f "$dir/deep.json" ] || { printf '{"a":'; head -c 100000 /dev/zero | tr '\0' '['; head -c 100000 /dev/zero | tr '\0' ']'; printf '}'; } > "$dir/deep.json" ;;
    fuzz_layout) seed_from_assets "$name" "$dir" "DataTables/MapDataTables/DLevel_1.txt" "DataTables/MapDataTables/DLevel_2[07].txt" ;;
    fuzz_wav) seed_from_assets "$name" "$dir" "Sounds/3000[12].wav" ;;
    fuzz_png) seed_from_assets "$name" "$dir" "Materials/Textures/*.png" ;;
    fuzz_material) seed_from_assets "$name" "$dir" "Materials/2.mat" "Materials/Board/*.mat" ;;
    fuzz_atlas) seed_from_assets "$name" "$dir" "Atlas/Aims.spriteatlas" ;;
    fuzz_prefs_file)
      # A small store in the game's format: WAL mode, the prefs table, a few records.
      [ -f "$dir/prefs.sqlite" ] || python3 - "$dir/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA page_size=512")
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")
db.executemany("INSERT INTO prefs VALUES(?, ?)", [
    ("json/userData.json", '{"UserID":"1","FirstLogin":0,"Level":4,"Gold":100,"Power":5,"Treasure":3,"PiggyBankNum":0,"RewardNum":4,"Props":[]}'),
    ("json/levelData", '{"HasSet":1,"Levels":[{"Level":1,"Star":3},{"Level":2,"Star":1}]}'),
    ("PostLogData", '{"Datas":[]}')])
db.commit()
db.execute("PRAGMA journal_mode=DELETE")
db.close()
PY
      ;;
  esac
}

max_len() {
  case $1 in
    fuzz_settings) echo 300000 ;;
    fuzz_png | fuzz_wav | fuzz_prefs_file) echo 131072 ;;
    *) echo 65536 ;;
  esac
}

status=0
for target in "${TARGETS[@]}"; do
  name=${target#fuzz_}
  corpus="$ROOT/fuzz/corpus/$name"
  work="$BUILD/fuzz-corpus/$name"
  crashes="$BUILD/fuzz-crashes/$name"
  mkdir -p "$work" "$crashes"
  seeds "$target" "$work"
  dirs=("$work")
  [ -d "$corpus" ] && dirs+=("$corpus")
  log="$BUILD/fuzz-$name.log"
  set +e
  (cd "$crashes" && "$BUILD/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$target")" -print_final_stats=1 "${dirs[@]}") >"$log" 2>&1
  rc=$?
  set -e
  # libFuzzer separates the count from "DONE" with a tab.
  execs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}')
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | tr -s '[:space:]' ' ')
  if [ "$rc" -eq 0 ]; then
    echo "== $target: ${execs:-?} executions in ${SECONDS_PER_TARGET} s, clean (${done_line:-no DONE line})"
  else
    status=1
    echo "== $target: FAILED (exit $rc) after ${execs:-?} executions; log $log, inputs in $crashes"
    grep -E '^==[0-9]+==ERROR|^SUMMARY|^artifact_prefix|Test unit written' "$log" | head -5 || true
  fi
done
exit $status

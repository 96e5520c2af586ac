#!/usr/bin/env python3
"""Save torture: bot sessions chained over one save, killed with SIGKILL at
random moments. After every run the save must open and pass SQLite's check,
progress (the level reached, the stars of every level) must never go backwards,
no damaged copy may appear, the star chest's reward counter must match the chests
paid for (a counter left behind repeats a reward) and every won level's building
must be placed or waiting (never lost, never twice). Prints the counts; exits 1 on
any regression.

  scripts/save-torture.py [--kills N] [--seed S] [--levels K] [--max-delay SECONDS]

CI runs about 30 kills; a long run: scripts/save-torture.py --kills 500.
"""
import argparse
import glob
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_progress(data_dir):
    """(level, {level: stars}, problems) as stored, or raises when the save does not
    open; problems: what in the save does not add up."""
    path = os.path.join(data_dir, "prefs.sqlite")
    if not os.path.exists(path):
        return 1, {}, []
    # Opened on a copy: the recovery SQLite runs on open must not touch the files
    # the kill left, which the next run recovers itself.
    scratch = tempfile.mkdtemp(prefix="tt-torture-read-")
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            shutil.copyfile(path + suffix, os.path.join(scratch, "prefs.sqlite" + suffix))
    db = sqlite3.connect(os.path.join(scratch, "prefs.sqlite"))
    try:
        check = db.execute("PRAGMA quick_check").fetchone()[0]
        if check != "ok":
            raise RuntimeError("quick_check: " + check)
        values = dict(db.execute(
            "SELECT key, value FROM prefs WHERE key IN ('json/userData.json', 'json/levelData', 'BuildData')"))
    finally:
        db.close()
        shutil.rmtree(scratch, ignore_errors=True)
    user = json.loads(values.get("json/userData.json", "{}") or "{}")
    levels = json.loads(values.get("json/levelData", "{}") or "{}")
    stars = {}
    for entry in levels.get("Levels", []):
        stars[entry["Level"]] = max(stars.get(entry["Level"], 0), entry["Star"])
    return user.get("Level", 1), stars, save_problems(user, stars, json.loads(values.get("BuildData", "{}") or "{}"))


def save_problems(user, stars, build):
    """What does not add up between the stores of one save (a fresh save's bot
    sessions: every level won once, in order, every full chest opened)."""
    problems = []
    if user:
        # Stars only come from levels and only leave 20 at a time, into a chest.
        spent = sum(stars.values()) - user.get("Treasure", 0)
        if spent < 0 or spent % 20:
            problems.append("%d stars won, %d held: not whole chests" % (sum(stars.values()), user.get("Treasure", 0)))
        elif user.get("RewardNum", 4) != max(0, 4 - spent // 20):
            problems.append("%d chests paid for, reward counter %d" % (spent // 20, user.get("RewardNum", 4)))
    if build:
        placed = len(build.get("m_BuildData", [])) - 1
        waiting = 0 if build.get("Done", 1) == 1 else 1
        won = user.get("Level", 1) - 1
        if placed + waiting != won:
            problems.append("%d levels won, %d buildings placed and %d waiting" % (won, placed, waiting))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kills", type=int, default=30, help="SIGKILLs to deal (default 30)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the kill moments and the game's seeds")
    parser.add_argument("--levels", type=int, default=4, help="levels per bot session (default 4)")
    parser.add_argument("--max-delay", type=float, default=1.5, help="latest kill after a start, in seconds")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "tumbletown"))
    parser.add_argument("--data-dir", help="the save's folder (default: a fresh temporary one)")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit("save-torture: no game binary at %s (build it first)" % args.binary)

    rng = random.Random(args.seed)
    made = []  # temporary saves, removed when all went well

    def new_save():
        made.append(tempfile.mkdtemp(prefix="tt-torture-"))
        return made[-1]

    data_dir = args.data_dir or new_save()
    kills = runs = finished = regressions = damaged = unopened = failed = mismatched = 0
    copies_seen = set()
    saves = 1
    best_level, best_stars, _ = read_progress(data_dir)
    reached = best_level
    started = time.monotonic()
    while kills < args.kills:
        runs += 1
        cmd = [args.binary, "--headless", "--quiet", "--bot", "--levels", str(args.levels), "--seed",
               str(rng.randrange(1 << 32)), "--data-dir", data_dir]
        game = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = b""
        try:
            out, _ = game.communicate(timeout=rng.uniform(0.0, args.max_delay))
            finished += 1
            if game.returncode != 0:
                failed += 1
                print("run %d: exit %d: %s" % (runs, game.returncode, out.decode(errors="replace").strip()[:300]))
        except subprocess.TimeoutExpired:
            game.send_signal(signal.SIGKILL)
            game.communicate()
            kills += 1

        for copy in sorted(set(glob.glob(os.path.join(data_dir, "prefs.sqlite.damaged-*"))) - copies_seen):
            print("run %d: a damaged copy appeared: %s" % (runs, copy))
            copies_seen.add(copy)
            damaged += 1
        try:
            level, stars, problems = read_progress(data_dir)
        except (sqlite3.Error, RuntimeError, ValueError) as e:
            unopened += 1
            print("run %d: the save does not open: %s" % (runs, e))
            continue
        if problems:
            mismatched += 1
            print("run %d: the save does not add up: %s" % (runs, "; ".join(problems)))
        lost = [l for l, s in best_stars.items() if stars.get(l, 0) < s]
        if level < best_level or lost:
            regressions += 1
            print("run %d: progress went back: level %d -> %d, stars lost on levels %s" % (runs, best_level, level, lost))
        best_level = max(best_level, level)
        for l, s in stars.items():
            best_stars[l] = max(best_stars.get(l, 0), s)
        reached = max(reached, best_level)
        if b"no-level-left" in out:
            # Every level is won: go on with a new save, so kills land in play again.
            data_dir = new_save()
            saves += 1
            best_level, best_stars = 1, {}

    print("save torture: %d kills, %d runs (%d ran to their end, %d failed), %d regressions, %d damaged copies, "
          "%d saves that did not open, %d that did not add up; %d saves played, up to level %d, in %.0f s (seed %d)" %
          (kills, runs, finished, failed, regressions, damaged, unopened, mismatched, saves, reached,
           time.monotonic() - started, args.seed))
    if regressions or damaged or unopened or failed or mismatched:
        print("save-torture: the saves are kept in " + ", ".join(made or [data_dir]))
        return 1
    for d in made:
        shutil.rmtree(d, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

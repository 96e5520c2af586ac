#!/usr/bin/env python3
"""Names what allocates in a traced run.

  build/tumbletown --headless --data-dir "$(mktemp -d)" --level 14 --bot --seed 7 \
      --quiet --alloc-trace /tmp/trace
  python3 scripts/alloc-trace.py /tmp/trace build/tumbletown [--all] [--depth N] [--top K]

Groups the allocations made in the frames of a level in play (the report's
play_* figures; --all takes every traced frame) by the first N functions of the
call stack that are the game's own, and prints, most first: allocations, frames
they fell in, and the stack.
"""
import argparse
import collections
import subprocess

LIBRARY = ("operator", "std::", "__gnu", "decltype", "nlohmann::", "tt::Guarded", "non-virtual thunk",
           "__invoke", "_M_", "??")


def short(name):
    """The function's name without template arguments, return type or ABI tag."""
    out, depth = [], 0
    for ch in name.replace("[abi:cxx11]", ""):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    words = "".join(out).split()
    return words[-1] if words else name


def library(name):
    return name.startswith(LIBRARY) or "nlohmann::" in name


def read_frames(path, every):
    frames, pending = [], []
    with open(path) as f:
        for line in f:
            part = line.split()
            if not part:
                continue
            if part[0] == "A":
                pending.append(part[2:])
            elif part[0] == "F":
                if pending and (every or part[2] == "1"):
                    frames.append((int(part[1]), pending))
                pending = []
    return frames


def symbolize(exe, addresses):
    """Address -> its functions, outermost first (inlined frames included)."""
    out = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", exe] + ["0x" + a for a in addresses],
                         capture_output=True, text=True, check=True).stdout.splitlines()
    names, current, acc = {}, None, []
    for line in out:
        if line.startswith("0x"):
            if current is not None:
                names[current] = acc[::-1]
            current, acc = format(int(line, 16), "x"), []
        elif line and not line.startswith(("/", "??:")):
            acc.append(short(line.split("(")[0]))
    if current is not None:
        names[current] = acc[::-1]
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("trace")
    ap.add_argument("exe")
    ap.add_argument("--all", action="store_true", help="every traced frame, not only those in play")
    ap.add_argument("--depth", type=int, default=4, help="functions of the stack that name a group")
    ap.add_argument("--top", type=int, default=40, help="groups printed")
    a = ap.parse_args()

    frames = read_frames(a.trace, a.all)
    addresses = sorted({x for _, allocs in frames for stack in allocs for x in stack})
    names = symbolize(a.exe, addresses) if addresses else {}
    count, seen = collections.Counter(), collections.defaultdict(set)
    for frame, allocs in frames:
        for stack in allocs:
            own = []
            for x in stack:
                for n in names.get(x, []):
                    if not library(n) and n not in own:
                        own.append(n)
            key = " < ".join(own[:a.depth]) or "(library only)"
            count[key] += 1
            seen[key].add(frame)
    total = sum(count.values())
    print(f"{len(frames)} frames with allocations, {total} allocations")
    for key, n in count.most_common(a.top):
        print(f"{n:6d} {len(seen[key]):4d}  {key}")


if __name__ == "__main__":
    main()

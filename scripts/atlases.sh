#!/usr/bin/env bash
# Regenerates every view atlas (assets/Atlas/*.png and *.spriteatlas) from its
# sources in art/: SVGs drawn with librsvg, item icons baked from their models by
# the game's renderer. Needs a display for the baking; runs under xvfb-run when
# there is none. Usage: bash scripts/atlases.sh [--atlas NAME]...
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target tt_atlas
run=(build/tt_atlas --art art --assets assets "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1080x1920x24" "${run[@]}"
fi

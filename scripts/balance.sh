#!/usr/bin/env bash
# The balance check: a release build of ringboard plays every level 500 times (the sanitised build
# is ten times too slow for that) and fails when a level leaves its win-rate band, a run does not
# finish, or a level is lost at zero rings blasted in more than 1 run of 500.
# Runs per level: first argument or RINGBOARD_BALANCE_RUNS (default 500).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-${RINGBOARD_BALANCE_RUNS:-500}}"
bash scripts/deps.sh
jobs="${RINGBOARD_JOBS:-$(nproc)}"
cmake --preset release > /dev/null
cmake --build --preset release -j "$jobs" --target ringboard
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  build/release/apps/ringboard/ringboard simulate --runs "$runs" --jobs "$jobs" --seed 11 --check

#!/usr/bin/env bash
# Builds ringboard (release) and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${RINGBOARD_JOBS:-$(nproc)}" --target ringboard
exec ./build/release/apps/ringboard/ringboard "$@"

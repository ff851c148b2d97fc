#!/usr/bin/env bash
# Builds ringboard (release) and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
# what an install installs, so that `cmake --install build/release` works after it
cmake --build --preset release -j "${RINGBOARD_JOBS:-$(nproc)}" --target programs
exec ./build/release/apps/ringboard/ringboard "$@"

#!/usr/bin/env bash
# Builds ringboard and runs its tests. Preset: first argument or RINGBOARD_PRESET (debug, release, asan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-${RINGBOARD_PRESET:-debug}}"
bash scripts/deps.sh
jobs="${RINGBOARD_JOBS:-$(nproc)}"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"

#!/usr/bin/env bash
# Builds ringboard and runs its tests. Preset: first argument or RINGBOARD_PRESET (debug, release, asan).
# With RINGBOARD_FUZZ_SECONDS set (CI sets 30) the fuzz harnesses then run that long each
# (scripts/fuzz.sh); a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-${RINGBOARD_PRESET:-debug}}"
bash scripts/deps.sh
jobs="${RINGBOARD_JOBS:-$(nproc)}"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
if [ "${RINGBOARD_FUZZ_SECONDS:-0}" != "0" ]; then
  bash scripts/fuzz.sh "$RINGBOARD_FUZZ_SECONDS"
fi

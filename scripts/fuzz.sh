#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset "fuzz") and runs each for a while, starting from the seed
# corpora in fuzz/corpus/. Usage: scripts/fuzz.sh [SECONDS [HARNESS...]]
#   SECONDS   how long each harness runs (default: RINGBOARD_FUZZ_SECONDS, else 45)
#   HARNESS   fuzz_json_reader, fuzz_content, fuzz_remote, fuzz_scenario, fuzz_sdk_answer,
#             fuzz_queue_file (default: all of them)
# New inputs the fuzzer finds go to build/fuzz/corpus/<harness> (kept between runs, never into the
# repository); a finding (crash, sanitiser report, leak, an input slower than 20 s) is written to
# build/fuzz/findings/ and makes the script fail. Prints the executions of each harness.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${RINGBOARD_FUZZ_SECONDS:-45}}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_json_reader fuzz_content fuzz_remote fuzz_scenario fuzz_sdk_answer fuzz_queue_file)
jobs="${RINGBOARD_JOBS:-$(nproc)}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${harnesses[@]}"

build=build/fuzz
mkdir -p "$build/findings"
total=0
status=0
for h in "${harnesses[@]}"; do
  seeds="fuzz/corpus/${h#fuzz_}"
  work="$build/corpus/$h"
  mkdir -p "$work"
  log="$build/$h.log"
  echo "fuzz: $h for ${seconds} s (seeds: $seeds)"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$build/fuzz/$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$h-" "$work" "$seeds" >"$log" 2>&1; then
    echo "fuzz: $h FOUND A PROBLEM (see $log and $build/findings/):"
    grep -E "ERROR|runtime error|SUMMARY|Test unit written" "$log" | head -20 || true
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz: $h ran ${runs:-0} inputs"
  total=$((total + ${runs:-0}))
done
echo "fuzz: ${total} inputs in all"
exit $status

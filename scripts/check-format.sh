#!/usr/bin/env bash
# Checks that the project's C++ files (*.h and *.cpp under src, apps, tests, bench and fuzz) are as
# clang-format-16 writes them with the repository's .clang-format; lists the files that differ and
# fails. Formatting has one tool and one version: another clang-format version breaks some lines
# differently.
#   scripts/check-format.sh          list the files that differ (exit 1 when there is one)
#   scripts/check-format.sh --diff   the same, with the changes clang-format would make
#   scripts/check-format.sh --fix    rewrite those files in place
# CLANG_FORMAT names another binary of the same version; RINGBOARD_JOBS the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
  "") ;;
  --diff) mode=diff ;;
  --fix) mode=fix ;;
  -h | --help)
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "check-format: unknown option '$1' (use --diff or --fix)" >&2
    exit 2
    ;;
esac

formatter="${CLANG_FORMAT:-clang-format-16}"
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check-format: $formatter is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
if ! "$formatter" --version | grep -q 'version 16\.'; then
  echo "check-format: $formatter is not version 16: $("$formatter" --version)" >&2
  exit 1
fi

# The project's own files: tracked or new, never ignored ones (build trees, node_modules). Vendored
# or generated sources would be listed in the exclusions here; the tree holds none today.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- \
    'src/*.h' 'src/*.cpp' 'apps/*.h' 'apps/*.cpp' 'tests/*.h' 'tests/*.cpp' \
    'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' ':(exclude,glob)**/node_modules/**' | sort -zu)
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find src apps tests bench fuzz -name node_modules -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files found" >&2
  exit 1
fi

jobs="${RINGBOARD_JOBS:-$(nproc)}"
export formatter

if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$formatter" -i --style=file
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi

# One line per file that differs from what clang-format makes of it.
differ="$(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" sh -c '
  for f in "$@"; do
    "$formatter" --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"
  done' sh | sort)"

if [ -z "$differ" ]; then
  echo "check-format: ${#files[@]} files formatted as clang-format-16 writes them"
  exit 0
fi
if [ "$mode" = diff ]; then
  while IFS= read -r f; do
    "$formatter" --style=file "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" - || true
  done <<<"$differ"
fi
count="$(printf '%s\n' "$differ" | wc -l)"
echo "check-format: $count of ${#files[@]} files differ from clang-format-16's output:" >&2
while IFS= read -r f; do echo "  $f" >&2; done <<<"$differ"
echo "Run scripts/check-format.sh --fix to format them (--diff shows the changes)." >&2
exit 1

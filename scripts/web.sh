#!/usr/bin/env bash
# Builds the game for browsers into build/web/ (the page, its program, content, manifest, icons and
# service worker). With --serve it then serves the page on http://127.0.0.1:8080/ (--port N for
# another port; --bind ADDR listens on another address, for a phone on the same network).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
serve_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --bind|--port) serve_args+=("$1" "$2"); shift ;;
    *) echo "usage: scripts/web.sh [--serve [--bind ADDR] [--port N]]" >&2; exit 2 ;;
  esac
  shift
done
if [ ${#serve_args[@]} -gt 0 ] && [ "$serve" = 0 ]; then
  echo "web.sh: --bind and --port go with --serve" >&2
  exit 2
fi

bash scripts/deps.sh
jobs="${RINGBOARD_JOBS:-$(nproc)}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

site=build/web-build/site
out=build/web
rm -rf "$out.new"
cp -r "$site" "$out.new"
# the service worker's cache is named after this build, so a new build replaces the offline copy
build_id=$(cat "$out.new"/ringboard.js "$out.new"/ringboard.wasm "$out.new"/ringboard.data "$out.new"/index.html \
           "$out.new"/page.js | sha256sum | cut -c1-16)
sed -i "s/@BUILD_ID@/$build_id/" "$out.new/sw.js"
rm -rf "$out"
mv "$out.new" "$out"
echo "ringboard: the web page is in $out/ (build $build_id)"

if [ "$serve" = 1 ]; then
  exec python3 scripts/web-serve.py "$out" "${serve_args[@]}"
fi

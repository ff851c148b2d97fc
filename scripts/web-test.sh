#!/usr/bin/env bash
# The browser build's tests (tests/web/*.test.mjs): Debian's chromium, headless, driven through
# npm's playwright-core (installed here from tests/web/package-lock.json; it downloads no browser).
#   scripts/web-test.sh --build    builds the page (scripts/web.sh) and installs the test's packages
#   scripts/web-test.sh [FILE...]  runs the tests (all of them without FILE) on the built page
set -euo pipefail
cd "$(dirname "$0")/.."
install_packages() {
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
}
if [ "${1:-}" = "--build" ]; then
  bash scripts/web.sh
  install_packages
  exit 0
fi
if [ ! -d tests/web/node_modules/playwright-core ]; then
  install_packages
fi
cd tests/web
if [ $# -eq 0 ]; then
  set -- ./*.test.mjs
fi
exec node --test --test-concurrency=1 "$@"

#!/usr/bin/env bash
# Installs the Debian packages that ringboard needs to build, test and play.
# As root it installs what is missing; otherwise it prints the line to run and stops.
set -euo pipefail

packages=(
  clang-16 libclang-rt-16-dev lld-16 clang-format-16 cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core fonts-quicksand
  libgl-dev libegl-dev libgl1-mesa-dri libstb-dev zlib1g-dev libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libimgui-dev python3
  libpq-dev postgresql
  help2man desktop-file-utils appstream dpkg-dev file
  # the web build (scripts/web.sh) and the browser tests (the page, the backend's dashboard):
  # emscripten finds its JavaScript parser in node-acorn; the page's tests drive Debian's chromium
  # through npm's playwright-core
  emscripten binaryen node-acorn nodejs chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with some builds of nodejs; Debian's own is a package of its own
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "ringboard needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"

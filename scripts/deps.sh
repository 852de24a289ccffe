#!/usr/bin/env bash
# Installs the Debian packages that Magpile's build, game and tests need.
# Quick when everything is there; as a non-root user it prints the one install line.
# With --fuzz it also installs what `make fuzz` needs; with --web what `make web` and
# `make web-test` need (emscripten, Chromium, the tools that unpack and prepare Debian's source
# packages, fontTools to cut the web build's font down, node and npm for the browser driver,
# which comes from web/package-lock.json).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  libstb-dev fonts-dejavu-core libopenal-dev sox libbullet-dev nlohmann-json3-dev
  libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev libglm-dev libfmt-dev
  libcli11-dev libtweeny-dev libimgui-dev
)
# `make fuzz` only (libFuzzer needs clang): `scripts/deps.sh --fuzz`.
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-14-dev)
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium tcl dpkg-dev python3 python3-fonttools nodejs)
  command -v npm > /dev/null || packages+=(npm)
fi
web_npm() {
  [ "${1:-}" = "--web" ] || return 0
  command -v npm > /dev/null || { echo "deps: make web-test needs node and npm" >&2; return 1; }
  if [ ! -d web/node_modules/puppeteer-core ]; then
    # puppeteer-core drives the machine's Chromium; it downloads no browser of its own.
    (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

cd "$(dirname "$0")/.."
if [ ${#missing[@]} -eq 0 ]; then
  web_npm "${1:-}"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Magpile needs these Debian packages; install them with:" >&2
  echo "sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
web_npm "${1:-}"

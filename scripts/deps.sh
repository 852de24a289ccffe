#!/usr/bin/env bash
# Installs the Debian packages that Magpile's build, game and tests need.
# Quick when everything is there; as a non-root user it prints the one install line.
# With --fuzz it also installs what `make fuzz` needs.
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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Magpile needs these Debian packages; install them with:" >&2
  echo "sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

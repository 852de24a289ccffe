#!/usr/bin/env bash
# worker.sh SW_SOURCE OUT: writes OUT/sw.js with the build's digest as its version, so each
# new build's worker differs, installs, and replaces the cache of the one before.
set -euo pipefail
src=$1 out=$2
digest=$(cd "$out" && cat magpile.js magpile.wasm magpile.data magpile-sounds.js magpile-sounds.data index.html manifest.webmanifest \
  icon-192.png icon-512.png | sha256sum | cut -c1-16)
sed "s/@BUILD@/$digest/" "$src" > "$out/sw.js.new"
mv "$out/sw.js.new" "$out/sw.js"

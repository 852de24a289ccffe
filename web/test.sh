#!/usr/bin/env bash
# make web-test: the web build's number texts against the desktop's (node), then Debian's
# Chromium, headless with SwiftShader's WebGL 2, plays the page at a phone's viewport
# (web/test.mjs). Screenshots and the console go to build/web-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
out=build/web-test
rm -rf "$out" && mkdir -p "$out"

node --no-experimental-fetch build/web-cmake/number_texts.js assets > "$out/number_texts.web.txt"
build/release/tests/number_texts assets > "$out/number_texts.desktop.txt"
if ! cmp -s "$out/number_texts.web.txt" "$out/number_texts.desktop.txt"; then
  echo "web-test: the web build's number texts differ from the desktop's:" >&2
  diff "$out/number_texts.desktop.txt" "$out/number_texts.web.txt" | head -20 >&2
  exit 1
fi
echo "web-test: number texts identical ($(wc -l < "$out/number_texts.web.txt") lines)"
for font in assets/fonts/*.ttf; do
  node --no-experimental-fetch build/web-cmake/font_check.js "$font" "build/web-cmake/$font"
done

bash web/with-server.sh build/web bash -c 'node web/test.mjs "$WEB_URL" "$0"' "$out"

#!/usr/bin/env bash
# A screenshot sheet of every level in build order: the menu and a moment of play of each,
# side by side, for looking at the campaign's places at a glance. Runs headless; the sheet
# needs ImageMagick's montage. Usage: scripts/level_sheet.sh [OUT.png] (default /tmp/levels.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD:-$root/build/release}
out=$(realpath -m "${1:-/tmp/levels.png}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/input.json" <<'JSON'
[
 {"time": 5.0, "screenshot": "menu.png"},
 {"time": 5.2, "click": "Canvas/OutGameUI/PlayHolder/PlayButton"},
 {"time": 6.0, "joystick": [0.6, 0]},
 {"time": 7.2, "joystick": [0, 0]},
 {"time": 7.8, "screenshot": "play.png"}
]
JSON
count=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['scenes']))" "$root/assets/build.json")
shots=()
for ((n = 0; n < count; n++)); do
  mkdir -p "$work/$n"
  (cd "$work/$n" && "$build/magpile" run --level "$n" --store :memory: --seconds 8 \
    --input "$work/input.json" >log.txt)
  shots+=("$work/$n/menu.png" "$work/$n/play.png")
done
montage "${shots[@]}" -tile 6x -geometry 270x480+4+4 -background '#222' "$out"
echo "level sheet: $out"

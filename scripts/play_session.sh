#!/usr/bin/env bash
# A scripted play session in a real X window (Xvfb): presses play on a shipped level, drags
# the on-screen stick out and down, and saves menu.png and play.png in OUT (default /tmp).
# The script's pointer goes through the window's event queue as a mouse would.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD:-$root/build/release}
out=${1:-/tmp}
level=${LEVEL:-3}
store="$(mktemp -d)/settings.db"
cd "$out"
xvfb-run -a -s "-screen 0 600x1000x24" "$build/magpile" play --level "$level" --store "$store" \
  --seconds 6 --input "$root/tests/fixtures/window-input/shipped_press_play_drag.json" \
  --dump @Canvas/OutGameUI.active --dump @Canvas/JoystickHolder/Joystick.active
rm -rf "$(dirname "$store")"
echo "play session: screenshots in $out/menu.png and $out/play.png"

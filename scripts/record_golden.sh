#!/usr/bin/env bash
# Records the golden runs again after an intended change to the game: for each line of
# tests/golden/runs.txt the autoplay bot plays the level from an empty store with --record,
# the recording is replayed headless, and the replay's stdout becomes NAME.dump.txt. Stops
# if a replay does not reach the recorded run's end state.
# Usage: scripts/record_golden.sh [path/to/magpile]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/magpile}
dir=tests/golden
probes=()
while read -r probe; do probes+=(--dump "$probe"); done < "$dir/probes.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$dir/runs.txt" | while read -r name level seconds; do
  [ -n "$name" ] || continue
  env -u MAGPILE_ASSETS "$bin" run --level "$level" --store :memory: --autoplay \
    --seconds "$seconds" --record "$dir/$name.input.json" "${probes[@]}" > "$tmp/recorded.txt"
  env -u MAGPILE_ASSETS "$bin" run --level "$level" --store :memory: \
    --input "$dir/$name.input.json" "${probes[@]}" > "$dir/$name.dump.txt"
  if ! grep -v '^autoplay: ' "$tmp/recorded.txt" | cmp -s - "$dir/$name.dump.txt"; then
    echo "record_golden: $name: the replay does not match the recorded run" >&2
    exit 1
  fi
  echo "record_golden: $name (level $level, $seconds s): $(grep '^autoplay: ' "$tmp/recorded.txt" | head -1)"
done

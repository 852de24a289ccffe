#!/usr/bin/env bash
# Runs every benchmark built under BUILD/bench and prints their figures.
set -euo pipefail
build=${1:-build/release}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
  echo
done

#!/usr/bin/env bash
# Runs each libFuzzer target of a `fuzz` preset build for a bounded time, starting from its
# committed seed corpus (fuzz/corpus/<target>/, read only); new inputs go to the build folder.
# A crash, hang (over 5 s), leak or sanitizer report stops it and fails. Usage: run.sh BUILD SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: run.sh BUILD SECONDS}
seconds=${2:-60}
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
for target in FuzzDataLoader FuzzInputScript; do
  seeds="fuzz/corpus/$target"
  work="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  echo "fuzz: $target for $seconds s"
  log="$build/fuzz-$target.log"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" \
    "$work" "$seeds" > "$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target found a fault; the input is in $artifacts, the log in $log" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" || true
done
echo "fuzz: every target ran $seconds s with no finding"

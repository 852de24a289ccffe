#!/usr/bin/env bash
# Soak: `magpile soak --plays N` (autoplay level plays in one process, with resident memory
# after the 10th and the last level load) under the sanitizer build. Usage: soak.sh MAGPILE N
set -euo pipefail
cd "$(dirname "$0")/.."
magpile=${1:?usage: soak.sh MAGPILE PLAYS}
plays=${2:-10}
if ! "$magpile" --help | grep -E "^ +soak " > /dev/null; then
  echo "soak: this magpile has no 'soak' command yet (it comes with the autoplay bot); skipped"
  exit 0
fi
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Freed memory waits in ASan's quarantine (256 MB by default) and counts as resident until
# the quarantine is full; a small one keeps the memory figure about the game's own memory.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
start=$(date +%s)
"$magpile" soak --plays "$plays"
echo "soak: $plays plays passed in $(( $(date +%s) - start )) s"

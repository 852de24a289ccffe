#!/usr/bin/env bash
# Kill test: runs of the game against one settings store file, each killed with SIGKILL at a
# random moment after it reported its first committed write. After every kill the game itself
# opens the store first (`magpile store dump`, which replays the write-ahead log as a restarted
# game would); then the store must still be a store (nothing moved aside), pass SQLite's
# integrity check, and hold every write the run reported committed. A run that ends before its
# kill must have ended with exit code 0; a run that reported no committed write fails the test,
# as it proves nothing.
#
# A run prints "store writing KEY (TYPE) = VALUE" before each write starts and "store write
# KEY (TYPE) = VALUE" once it is committed (--log-store-writes). The expected store is the
# last checked one with the reported writes applied in order. A kill between a commit and its
# report leaves one write landed but unreported: only the last announced write can be that one,
# so the store may instead equal the expected one with that write applied too. Anything else
# (a lost write, a stray value, a damaged file) fails.
#
# Usage: kill_test.sh MAGPILE [KILLS]   (needs sqlite3 for the integrity check)
# KILL_TEST_SECONDS sets the game seconds of one run (default 150).
set -euo pipefail
cd "$(dirname "$0")/.."
magpile=$(realpath "${1:?usage: kill_test.sh MAGPILE [KILLS]}")
kills=${2:-100}
seconds=${KILL_TEST_SECONDS:-150}
command -v sqlite3 > /dev/null || { echo "kill-test: needs the sqlite3 program" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/magpile-kill.XXXXXX")
keep_work=0
trap '[ "$keep_work" = 1 ] || rm -rf "$work"' EXIT
store="$work/settings.db"

# What the runs play. The autoplay bot on the shipped levels once `magpile soak` (which comes
# with it) is built; until then an input script on the shop fixture level that buys upgrades,
# plays, gives up and restarts, over and over, so that a run writes about a hundred values.
if "$magpile" --help | grep -E "^ +soak " > /dev/null; then
  run_args=(--autoplay --seconds "$seconds")
  what="autoplay on the shipped levels"
else
  script="$work/plays.json"
  {
    echo "["
    t=10
    for cycle in $(seq 1 40); do
      sep=$([ "$cycle" = 1 ] && echo "" || echo ",")
      printf '%s{"time": %d.%d, "click": "Canvas/OutGameUI/PowerButton/Button"},\n' "$sep" $((t / 10)) $((t % 10))
      t=$((t + 4))
      printf '{"time": %d.%d, "click": "Canvas/OutGameUI/LengthButton/Button"},\n' $((t / 10)) $((t % 10))
      t=$((t + 4))
      printf '{"time": %d.%d, "click": "Canvas/OutGameUI/PlayHolder/PlayButton"},\n' $((t / 10)) $((t % 10))
      t=$((t + 10))
      printf '{"time": %d.%d, "call": "scrGameManager.LoseButton"},\n' $((t / 10)) $((t % 10))
      t=$((t + 15))
      printf '{"time": %d.%d, "key": "e"}\n' $((t / 10)) $((t % 10))
      t=$((t + 10))
    done
    echo "]"
  } > "$script"
  run_args=(--assets tests/fixtures/economy --level 1 --input "$script" --seconds "$seconds")
  what="a scripted shop and play loop on tests/fixtures/economy"
fi
"$magpile" store --store "$store" set Money float 1000000 > /dev/null

# The store as lines "KEY<TAB>TYPE VALUE", sorted by key.
store_state() {
  local key type
  while IFS=$'\t' read -r key type; do
    printf '%s\t%s %s\n' "$key" "$type" "$("$magpile" store --store "$store" get "$key")"
  done < <(sqlite3 -batch -separator $'\t' "$store" "SELECT key, type FROM settings ORDER BY key")
}

declare -A model=()
model_state() {
  local key
  for key in "${!model[@]}"; do printf '%s\t%s\n' "$key" "${model[$key]}"; done | LC_ALL=C sort
}
apply() {  # KEY TYPE VALUE
  case "$2" in
    delete) unset "model[$1]" ;;
    delete-all) model=() ;;
    *) model[$1]="$2 $3" ;;
  esac
}
fail() {
  keep_work=1
  echo "kill-test: kill $1: $2 (files kept in $work)" >&2
  exit 1
}

while IFS=$'\t' read -r key rest; do model[$key]=$rest; done < <(store_state)

# One unkilled run gives the span of real time to kill in.
start_ns=$(date +%s%N)
"$magpile" run --store "$store" --log-store-writes "${run_args[@]}" > "$work/full.out" 2>&1 ||
  fail 0 "an unkilled run failed: $(tail -n 3 "$work/full.out")"
span_ms=$(( ($(date +%s%N) - start_ns) / 1000000 + 1 ))
while IFS=$'\t' read -r key rest; do model[$key]=$rest; done < <(store_state)

line_re='^store (writing|write) (.*) \((int|float|string|delete|delete-all)\) = (.*)$'
started=$(date +%s)
landed_unreported=0 finished_first=0 reported=0
for i in $(seq 1 "$kills"); do
  out="$work/run.out"
  delay_ms=$(( (RANDOM * 32768 + RANDOM) % span_ms ))
  run_start_ns=$(date +%s%N)
  "$magpile" run --store "$store" --log-store-writes "${run_args[@]}" > "$out" 2> "$work/run.err" &
  pid=$!
  # The kill comes at the drawn moment, but never before the first committed write.
  while ! grep -q '^store write ' "$out" 2> /dev/null && kill -0 "$pid" 2> /dev/null; do sleep 0.005; done
  left_ms=$(( delay_ms - ($(date +%s%N) - run_start_ns) / 1000000 ))
  [ "$left_ms" -gt 0 ] && sleep "$(printf '%d.%03d' $((left_ms / 1000)) $((left_ms % 1000)))"
  kill -KILL "$pid" 2> /dev/null || true
  status=0
  wait "$pid" 2> /dev/null || status=$?
  if [ "$status" != 137 ]; then  # it ended before the kill: it must have ended well
    [ "$status" = 0 ] ||
      fail "$i" "the run ended before its kill with exit code $status: $(tail -n 3 "$work/run.err")"
    finished_first=$((finished_first + 1))
  fi

  # Complete lines only: a line cut by the kill was not reported.
  pending=()
  reported_before=$reported
  while IFS= read -r line; do
    [[ $line =~ $line_re ]] || continue
    if [ "${BASH_REMATCH[1]}" = writing ]; then
      pending=("${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}")
    else
      apply "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}"
      pending=()
      reported=$((reported + 1))
    fi
  done < "$out"
  [ "$reported" -gt "$reported_before" ] ||
    fail "$i" "the run reported no committed write before its kill, so it proves nothing"

  # The game opens the store first, as a player's next start would.
  "$magpile" store --store "$store" dump > "$work/dump.json" 2> "$work/dump.err" ||
    fail "$i" "the game could not open the store: $(tail -n 3 "$work/dump.err")"
  [ -s "$work/dump.err" ] && fail "$i" "opening the store logged: $(tail -n 3 "$work/dump.err")"
  check=$(sqlite3 -batch "$store" "PRAGMA integrity_check" 2>&1) || true
  [ "$check" = ok ] || fail "$i" "integrity check says: $check"
  ls "$store".corrupt-* > /dev/null 2>&1 && fail "$i" "the store was moved aside as not a store"
  actual=$(store_state)
  expected=$(model_state)
  if [ "$actual" != "$expected" ]; then
    landed=0
    if [ ${#pending[@]} -eq 3 ]; then
      apply "${pending[@]}"
      [ "$actual" = "$(model_state)" ] && landed=1
    fi
    [ "$landed" = 1 ] ||
      fail "$i" "the store does not hold what the run reported:
$(diff <(echo "$expected") <(echo "$actual") || true)"
    landed_unreported=$((landed_unreported + 1))
  fi
done
elapsed=$(( $(date +%s) - started ))
echo "kill-test: $kills kills of $what (killed within $span_ms ms of each start) in ${elapsed} s:"
echo "kill-test: every store opened, passed integrity_check and held all $reported reported writes;"
echo "kill-test: $landed_unreported kills fell between a commit and its report, $finished_first runs ended before their kill"

#!/usr/bin/env bash
# Runs every benchmark built under BUILD/bench and prints ONE table: each figure beside its
# baseline measured in the same run. Headless benchmarks run on one core (BENCH_CPU, default
# core 2), rendering on two cores of Mesa's software renderer (BENCH_RENDER_CPUS, default 0,1)
# in an offscreen window (BENCH_RENDER_FRAMES frames per level, default 150), and under
# callgrind (when valgrind is installed and BENCH_CALLGRIND is not 0) the instructions per
# frame of one level's menu and play (BENCH_CALLGRIND_LEVEL, default 1, on the cores
# BENCH_CALLGRIND_CPUS, default 3,4, after the timed rows). Every benchmark's own output goes
# to BUILD/bench/bench-output.txt.
#   scripts/bench.sh [BUILD]   (BENCH_ASSETS=DIR measures another assets folder's levels)
set -euo pipefail
build=${1:-build/release}
assets=${BENCH_ASSETS:-$(cd "$(dirname "$0")/.." && pwd)/assets}
cpu=${BENCH_CPU:-2}
render_cpus=${BENCH_RENDER_CPUS:-0,1}
render_frames=${BENCH_RENDER_FRAMES:-150}  # frames timed per level, when bench_render takes --frames
callgrind=${BENCH_CALLGRIND:-1}
callgrind_level=${BENCH_CALLGRIND_LEVEL:-1}
callgrind_cpus=${BENCH_CALLGRIND_CPUS:-3,4}
out="$build/bench/bench-output.txt"
rows=$(mktemp)
notes=$(mktemp)
cg_dir=$(mktemp -d)
trap 'rm -rf "$rows" "$notes" "$cg_dir"' EXIT
: >"$out"
load_before=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")

pin() {  # pin CPUS COMMAND...: run on those cores when taskset exists and they do
  local cpus=$1
  shift
  if command -v taskset >/dev/null && taskset -c "$cpus" true 2>/dev/null; then
    taskset -c "$cpus" "$@"
  else
    "$@"
  fi
}

# run NAME COMMAND...: appends the output to the log and the benchmark's rows to the table.
run() {
  local name=$1
  shift
  echo "bench: $name" >&2
  local text status=0
  text=$("$@" 2>&1) || status=$?
  { echo "== $name: $*"; echo "$text"; echo; } >>"$out"
  grep '^row|' <<<"$text" | cut -d'|' -f2- >>"$rows" || true
  if [ "$status" -ne 0 ]; then echo "$name|exit status $status (see $out)|||" >>"$rows"; fi
}

# The renderer's lines: "render NAME 540x960: median X ms p99 Y ms worst Z ms scale S |
# empty frame median A ms" (older builds print neither the worst frame nor the scale).
render_rows() {
  sed -n -e 's/^render \(.*\) \([0-9]*x[0-9]*\): median \([0-9.]*\) ms p99 \([0-9.]*\) ms worst \([0-9.]*\) ms scale \([0-9.]*\) | empty frame median \([0-9.]*\) ms.*/\1|\2|\3|\4|\7|\5|\6/p' \
    -e 's/^render \(.*\) \([0-9]*x[0-9]*\): median \([0-9.]*\) ms p99 \([0-9.]*\) ms | empty frame median \([0-9.]*\) ms.*/\1|\2|\3|\4|\5||/p' |
    awk -F'|' -v cpus="$render_cpus" '{
      ok = ($4 + 0 <= 16.7 && $3 + 0 <= 8) ? "met" : "MISSED"
      extra = $6 == "" ? "" : sprintf(", worst %s ms, 3D scale %s", $6, $7)
      printf "rendered frame, %s, %s, cores %s|median %s ms, p99 %s ms%s|empty frame (clear and swap) median %s ms|p99 <= 16.7 ms, median <= 8 ms: %s\n", $1, $2, cpus, $3, $4, extra, $5, ok
    }'
}

# Instructions per frame under callgrind, counted over the measured frames only, at full
# resolution (the scale fixed), so that a busy machine does not blur them. Started after the
# timed benchmarks (so that they do not share the machine with valgrind), both phases at once
# on cores of their own; read when both are done.
callgrind_frames=10
callgrind_start() {
  local b="$build/bench/bench_render"
  [ "$callgrind" != 0 ] || return 0
  command -v valgrind >/dev/null || { echo "no valgrind: instruction counts skipped" >>"$notes"; return 0; }
  [ -x "$b" ] || return 0
  local phases=(menu play) extra=(--fixed-scale --warmup 20)
  grep -q -a -- '--phase' "$b" || { phases=(menu); extra=(); }  # older builds: the menu only
  for phase in "${phases[@]}"; do
    local args=(--assets "$assets" --level "$callgrind_level" --frames "$callgrind_frames" "${extra[@]}")
    [ ${#extra[@]} -eq 0 ] || args+=(--phase "$phase")
    (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 pin "$callgrind_cpus" valgrind --tool=callgrind \
      --instr-atstart=no --callgrind-out-file=/dev/null "$b" "${args[@]}" \
      >"$cg_dir/$phase.txt" 2>&1 || true) &
  done
}

callgrind_rows() {
  [ -d "$cg_dir" ] || return 0
  wait
  for f in "$cg_dir"/*.txt; do
    [ -e "$f" ] || continue
    local phase name count
    phase=$(basename "$f" .txt)
    { echo "== callgrind $phase"; cat "$f"; echo; } >>"$out"
    name=$(sed -n 's/^render \([^ ]*\).* [0-9]*x[0-9]*: median.*/\1/p' "$f" | head -1)
    count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$f" | tail -1)
    if [ -z "$count" ] || [ "$count" = 0 ]; then
      echo "callgrind $phase printed no instruction count (see $out)" >>"$notes"
      continue
    fi
    awk -v n="$count" -v f="$callgrind_frames" -v name="$name" -v phase="$phase" 'BEGIN {
      printf "instructions per rendered frame (callgrind), %s %s, full resolution|%.1f M|mean of %d frames|read beside another build'"'"'s figure\n", name, phase, n / f / 1e6, f
    }' >>"$rows"
  done
}

render() {
  local b="$build/bench/bench_render"
  [ -x "$b" ] || { echo "no bench_render: rendering rows skipped" >>"$notes"; return; }
  local text levels
  echo "bench: render (offscreen, cores $render_cpus)" >&2
  text=$(SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 pin "$render_cpus" "$b" 2>&1) || true
  { echo "== render"; echo "$text"; echo; } >>"$out"
  render_rows <<<"$text" >>"$rows"
  grep -q '^render .*: median' <<<"$text" ||
    echo "bench_render printed no 'render NAME WxH: median ...' line: its rows are skipped" >>"$notes"
  # Per level only when this bench_render knows the option (older ones take a PNG path).
  if ! grep -q -a -- '--level' "$b"; then
    echo "bench_render has no --level option: per-level rendering rows skipped" >>"$notes"
    return
  fi
  levels=$(grep -o '"[^"]*\.json"' "$assets/build.json" | wc -l)
  [ "$levels" -gt 0 ] || return 0
  local args=()
  for ((n = 0; n < levels; ++n)); do args+=(--level "$n"); done
  if grep -q -a -- '--frames' "$b"; then args+=(--frames "$render_frames"); fi
  # Each level again with the game's feedback running, when this bench_render knows how.
  if grep -q -a -- '--effects' "$b"; then args+=(--effects); fi
  text=$(SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 pin "$render_cpus" "$b" --assets "$assets" \
    "${args[@]}" 2>&1) || true
  { echo "== render levels"; echo "$text"; echo; } >>"$out"
  render_rows <<<"$text" >>"$rows"
  grep -q '^render .*: median' <<<"$text" ||
    echo "bench_render --level printed no rows (see $out)" >>"$notes"
}

# The web build's rows (web/bench.mjs) when `make web` has been run and Chromium is here: sizes,
# time to the first frame, and one level of each machine (crane, wrecking ball, forklift)
# against the desktop's rendered frame of the same level's menu from the render rows above.
web() {
  local root web_dir=build/web
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [ ! -f "$root/$web_dir/magpile.wasm" ] || [ ! -x /usr/bin/chromium ] ||
    [ ! -d "$root/web/node_modules/puppeteer-core" ]; then
    echo "no web build (make web) or no Chromium: web rows skipped" >>"$notes"
    return
  fi
  local entries=() index name ms
  for index in 0 5 7; do
    name=$(grep -o '"[^"]*\.json"' "$assets/build.json" | sed -n "$((index + 1))p" | sed 's/.*\/\(.*\)\.json"/\1/')
    [ -n "$name" ] || continue
    ms=$(grep "^rendered frame, $name menu, " "$rows" | sed -n 's/.*|median \([0-9.]*\) ms.*/\1/p' | head -1)
    entries+=("$index:$name${ms:+=$ms}")
  done
  echo "bench: web (headless Chromium)" >&2
  local text
  text=$(cd "$root" && NODE_PATH=/usr/share/nodejs pin "$render_cpus" bash web/with-server.sh "$web_dir" \
    bash -c 'node web/bench.mjs build/web "$WEB_URL" "$@"' web "${entries[@]}" 2>&1) || true
  { echo "== web"; echo "$text"; echo; } >>"$out"
  grep '^row|' <<<"$text" | cut -d'|' -f2- >>"$rows" || true
  grep -q '^row|web frame' <<<"$text" || echo "web bench printed no frame rows (see $out)" >>"$notes"
}

for b in levels tween crane store physics frame; do
  exe="$build/bench/bench_$b"
  [ -x "$exe" ] || continue
  if [ "$b" = levels ]; then
    run "$b" pin "$cpu" "$exe" --assets "$assets"
  else
    run "$b" pin "$cpu" "$exe"
  fi
done
render
callgrind_start
callgrind_rows
web

echo
echo "Benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
where() { taskset -c "$1" true 2>/dev/null && echo "$2 $1" || echo "any $2 (unpinned)"; }
echo "load average $load_before at the start, $(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?") at the end, on $(nproc) cores"
echo "headless rows on $(where "$cpu" core), rendering on $(where "$render_cpus" cores); levels of $assets"
echo
awk -F'|' '
  { n++; for (i = 1; i <= 4; i++) { cell[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    split("benchmark|measured|baseline in the same run|goal", head, "|")
    for (i = 1; i <= 4; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
    line = "|"; rule = "|"
    for (i = 1; i <= 4; i++) {
      line = line sprintf(" %-*s |", w[i], head[i])
      bar = sprintf("%*s", w[i], ""); gsub(/ /, "-", bar); rule = rule "-" bar "-|"
    }
    print line; print rule
    for (r = 1; r <= n; r++) {
      line = "|"
      for (i = 1; i <= 4; i++) line = line sprintf(" %-*s |", w[i], cell[r, i])
      print line
    }
  }' "$rows"
echo
sed 's/^/note: /' "$notes"
echo "each benchmark's own output: $out"

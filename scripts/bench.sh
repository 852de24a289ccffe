#!/usr/bin/env bash
# Runs every benchmark built under BUILD/bench and prints ONE table: each figure beside its
# baseline measured in the same run. Headless benchmarks run on one core (BENCH_CPU, default
# core 2), rendering on two cores of Mesa's software renderer (BENCH_RENDER_CPUS, default 0,1)
# in an offscreen window (BENCH_RENDER_FRAMES frames per level, default 150). Every
# benchmark's own output goes to BUILD/bench/bench-output.txt.
#   scripts/bench.sh [BUILD]   (BENCH_ASSETS=DIR measures another assets folder's levels)
set -euo pipefail
build=${1:-build/release}
assets=${BENCH_ASSETS:-$(cd "$(dirname "$0")/.." && pwd)/assets}
cpu=${BENCH_CPU:-2}
render_cpus=${BENCH_RENDER_CPUS:-0,1}
render_frames=${BENCH_RENDER_FRAMES:-150}  # frames timed per level, when bench_render takes --frames
out="$build/bench/bench-output.txt"
rows=$(mktemp)
notes=$(mktemp)
trap 'rm -f "$rows" "$notes"' EXIT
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

# The renderer's lines: "render NAME 540x960: median X ms p99 Y ms | empty frame median A ms".
render_rows() {
  sed -n 's/^render \(.*\) \([0-9]*x[0-9]*\): median \([0-9.]*\) ms p99 \([0-9.]*\) ms | empty frame median \([0-9.]*\) ms.*/\1|\2|\3|\4|\5/p' |
    awk -F'|' -v cpus="$render_cpus" '{
      ok = ($3 + 0 <= 16.7) ? "met" : "MISSED"
      printf "rendered frame, %s, %s, cores %s|median %s ms, p99 %s ms|empty frame (clear and swap) median %s ms|<= 16.7 ms median (60 fps): %s\n", $1, $2, cpus, $3, $4, $5, ok
    }'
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
# against the desktop's rendered frame of the same level from the render rows above.
web() {
  local root web_dir=build/web
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [ ! -f "$root/$web_dir/magpile.wasm" ] || [ ! -x /usr/bin/chromium ] ||
    [ ! -d "$root/web/node_modules/puppeteer-core" ]; then
    echo "no web build (make web) or no Chromium: web rows skipped" >>"$notes"
    return
  fi
  local specs=() index name ms
  for index in 0 5 7; do
    name=$(grep -o '"[^"]*\.json"' "$assets/build.json" | sed -n "$((index + 1))p" | sed 's/.*\/\(.*\)\.json"/\1/')
    [ -n "$name" ] || continue
    ms=$(grep "^rendered frame, $name, " "$rows" | sed -n 's/.*|median \([0-9.]*\) ms.*/\1/p' | head -1)
    specs+=("$index:$name${ms:+=$ms}")
  done
  echo "bench: web (headless Chromium)" >&2
  local text
  text=$(cd "$root" && NODE_PATH=/usr/share/nodejs pin "$render_cpus" bash web/with-server.sh "$web_dir" \
    bash -c 'node web/bench.mjs build/web "$WEB_URL" "$@"' web "${specs[@]}" 2>&1) || true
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

#!/bin/sh
# Makes the game's sounds with sox: 16-bit PCM mono WAVs at 22050 Hz under assets/sounds/.
# Run from anywhere: tools/sounds/make_sounds.sh [OUT_DIR]. The output is committed; run it
# again after changing a recipe. Every clip is synthesised, no recordings are used.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../assets/sounds"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fmt="-R -r 22050 -c 1 -b 16 -e signed-integer"
make() { # make NAME EFFECTS...: one clip from `sox -n` with the given synth chain
  name=$1
  shift
  sox -n $fmt "$out/$name.wav" "$@"
}

# Interface click: a short bright tick.
make click synth 0.05 sine 1800 synth 0.05 square mix 900 fade 0 0.05 0.045 norm -6

# Coin: two rising bell tones.
sox -n $fmt "$tmp/c1.wav" synth 0.08 square 988 fade 0 0.08 0.02 vol 0.5
sox -n $fmt "$tmp/c2.wav" synth 0.22 square 1319 fade 0 0.22 0.2 vol 0.5
sox "$tmp/c1.wav" "$tmp/c2.wav" $fmt "$out/coin.wav" norm -6

# Shredder: grinding rumble with a fast flutter, dying away.
make shredder synth 1.2 brownnoise synth 1.2 sawtooth mix 60 tremolo 18 70 \
  fade 0.02 1.2 0.5 norm -4

# Crunch: one item swallowed, a short gritty bite with a dull thud under it.
sox -n $fmt "$tmp/k1.wav" synth 0.16 brownnoise fade 0 0.16 0.13 vol 0.9
sox -n $fmt "$tmp/k2.wav" synth 0.16 sine 140:60 fade 0 0.16 0.12 vol 0.7
sox -m "$tmp/k1.wav" "$tmp/k2.wav" $fmt "$out/crunch.wav" highpass 90 norm -5

# Knock: the wrecking ball's hit, a low hollow bang that dies fast (played louder for harder hits).
sox -n $fmt "$tmp/n1.wav" synth 0.35 sine 90:45 fade 0 0.35 0.32 vol 0.9
sox -n $fmt "$tmp/n2.wav" synth 0.08 pinknoise fade 0 0.08 0.07 vol 0.6
sox -m "$tmp/n1.wav" "$tmp/n2.wav" $fmt "$out/knock.wav" norm -3

# Cheer: a win, a rising major arpeggio in bright squares over a soft noise swell.
i=0
for f in 523.25 659.25 783.99 1046.50; do
  sox -n $fmt "$tmp/h$i.wav" synth 0.12 square "$f" fade 0.005 0.12 0.06 vol 0.4
  i=$((i + 1))
done
sox -n $fmt "$tmp/h4.wav" synth 0.5 square 1046.50 synth 0.5 sine mix 1318.51 \
  fade 0.005 0.5 0.4 vol 0.4
sox "$tmp"/h0.wav "$tmp"/h1.wav "$tmp"/h2.wav "$tmp"/h3.wav "$tmp"/h4.wav $fmt "$tmp/arp.wav"
sox -n $fmt "$tmp/swell.wav" synth 0.98 pinknoise fade 0.3 0.98 0.5 vol 0.15
sox -m "$tmp/arp.wav" "$tmp/swell.wav" $fmt "$out/cheer.wav" norm -4

# Magnet hold: an electric hum that swells and fades.
make magnetHold synth 1.0 sine 110 synth 1.0 sine mix 220 synth 1.0 square mix 55 \
  tremolo 8 40 fade 0.1 1.0 0.3 norm -6

# Engine start: the motor spins up.
make engineStart synth 0.8 sawtooth 35:85 synth 0.8 brownnoise mix tremolo 12 50 \
  fade 0.02 0.8 0.05 norm -5
# Engine work: a steady idle that loops cleanly (whole cycles of every wave in 1 s).
make engineWork synth 1.0 sawtooth 85 synth 1.0 square mix 42 tremolo 14 40 norm -6
# Engine stop: the motor winds down.
make engineStop synth 0.7 sawtooth 85:25 synth 0.7 brownnoise mix tremolo 10 50 \
  fade 0 0.7 0.5 norm -5

# Music: a 16-second loop, 120 beats a minute, eight bars of C, Am, F, G (two bars each).
# Every note is an eighth (0.25 s): a plucked triangle lead over a square bass.
note() { # note FILE FREQ WAVE VOLUME
  sox -n $fmt "$1" synth 0.25 "$3" "$2" fade 0.005 0.25 0.12 vol "$4"
}
chords="C A F G"
i=0
for chord in $chords; do
  case $chord in
    C) bass=130.81; arp="261.63 329.63 392.00 523.25 392.00 329.63 261.63 329.63" ;;
    A) bass=110.00; arp="220.00 261.63 329.63 440.00 329.63 261.63 220.00 261.63" ;;
    F) bass=87.31; arp="174.61 220.00 261.63 349.23 261.63 220.00 174.61 220.00" ;;
    G) bass=98.00; arp="196.00 246.94 293.66 392.00 293.66 246.94 196.00 246.94" ;;
  esac
  for bar in 1 2; do
    for f in $arp; do
      n=$(printf %03d $i)
      note "$tmp/l$n.wav" "$f" triangle 0.45
      note "$tmp/b$n.wav" "$bass" square 0.12
      sox -m "$tmp/l$n.wav" "$tmp/b$n.wav" $fmt "$tmp/m$n.wav"
      i=$((i + 1))
    done
  done
done
sox "$tmp"/m*.wav $fmt "$out/music.wav" norm -3

ls -l "$out"/*.wav

#!/usr/bin/env bash
# Makes every sound clip the app plays (resources/sound/*.wav): the announcer's
# voice lines, the sound effects and the two music loops, as small mono WAV
# files (11025 Hz, 8 bit). The WAVs are committed; the build and the tests
# never run this script.
#
# Needs the Debian packages espeak-ng and sox (not in tools/setup.sh, which
# installs only what the build and tests need):
#   apt-get install espeak-ng sox
#
# Usage: tools/gen_clips.sh   (from anywhere; writes below resources/sound/)
#
# The numbers are the request numbers of the sound player: sfx_NN is sound
# effect NN, voice_NN voice line NN; music_game and music_menu are the game
# and menu tracks. At the end the script prints each clip with its length in
# seconds, in the form the scene file's "audio" lists take. Runs are
# repeatable: sox is run with its fixed random seed (-R) and no comment.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/resources/sound"
command -v espeak-ng >/dev/null || { echo "missing espeak-ng (apt-get install espeak-ng)" >&2; exit 1; }
command -v sox >/dev/null || { echo "missing sox (apt-get install sox)" >&2; exit 1; }
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

SOX=(sox -R --no-dither)
FINAL=(-r 11025 -b 8 -c 1 --comment "")

# ---- voice lines: number and words ----
VOICES=(
  "Fifteen seconds left!"   # 0  the last quarter of an arcade stage begins
  "Hot hand!"               # 1  first streak call
  "Nice shot!"              # 2
  "On fire!"                # 3  second streak call
  "Keep it up!"             # 4  every ten points
  "Buzzer beater!"          # 5  a basket in the last two seconds
  "Time's up!"              # 6
  "You take the lead!"      # 7  moving ahead of the opponent
  "Good game!"              # 8  after time is up, and with the results
  "New record!"             # 9  a new personal best
  "Stage one"               # 10 voice 9 + stage
  "Stage two"               # 11
  "Stage three"             # 12
  "Stage four"              # 13
  "Ready"                   # 14 the game is being prepared; also 14 + fifties from 0
  "Fifty points!"           # 15 14 + fifties
  "One hundred points!"     # 16
  "One hundred fifty points!"   # 17
  "Two hundred points!"     # 18
  "Two hundred fifty points!"   # 19
  "Three hundred points!"   # 20
  "Three hundred fifty points!" # 21
  "Four hundred points!"    # 22
  "Four hundred fifty points!"  # 23
  "First basket!"           # 24 the game's first basket (also 500 points)
  "Unstoppable!"            # 25 third streak call
  "Keep shooting!"          # 26 three seconds without a basket
  "Shoot the ball!"         # 27 the same, alternate line
  "Let's go!"               # 28
  "Ten in a row!"           # 29 every tenth single-ball basket
  "Amazing streak!"         # 30 the same, alternate line
  "You win!"                # 31 a won room match
)
for i in "${!VOICES[@]}"; do
  n=$(printf '%02d' "$i")
  espeak-ng -v en-us -s 165 -p 45 -w "$TMP/v.wav" "${VOICES[$i]}"
  "${SOX[@]}" "$TMP/v.wav" "${FINAL[@]}" "$OUT/voice_$n.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -1
done

# ---- sound effects ----
sfx() {  # sfx NUMBER sox-synth-arguments...
  local n; n=$(printf '%02d' "$1"); shift
  "${SOX[@]}" -n "${FINAL[@]}" "$OUT/sfx_$n.wav" "$@"
}
sfx 0  synth 0.06 sine 1200 fade 0 0.06 0.04 norm -3          # button press
sfx 1  synth 0.08 sine 900 fade 0 0.08 0.05 norm -3
sfx 2  synth 0.08 sine 1000 fade 0 0.08 0.05 norm -3
sfx 3  synth 0.10 triangle 700 fade 0 0.10 0.06 norm -3
sfx 4  synth 0.10 triangle 800 fade 0 0.10 0.06 norm -3
sfx 5  synth 0.45 sine 520:1040 fade 0 0.45 0.15 norm -3      # count-down begins
sfx 6  synth 0.12 square 600 fade 0 0.12 0.08 norm -6
sfx 7  synth 0.12 square 700 fade 0 0.12 0.08 norm -6
sfx 8  synth 0.35 pinknoise highpass 1500 fade q 0.01 0.35 0.3 norm -4   # a basket: the swish
sfx 9  synth 0.15 sine 1320 fade 0 0.15 0.1 norm -3
sfx 10 synth 0.15 sine 1480 fade 0 0.15 0.1 norm -3
sfx 11 synth 0.20 pluck C5 norm -3
sfx 12 synth 0.20 pluck E5 norm -3
sfx 13 synth 0.20 pluck G5 norm -3
sfx 14 synth 0.25 sine 440:220 fade 0 0.25 0.1 norm -3
sfx 15 synth 0.25 sine 220:440 fade 0 0.25 0.1 norm -3
sfx 16 synth 0.9 square 180 tremolo 12 60 fade 0 0.9 0.2 norm -4        # time is up: the buzzer

# ---- music: two short loops of plucked notes ----
loop() {  # loop NAME NOTE_LENGTH NOTES...
  local name=$1 len=$2; shift 2
  local parts=()
  local k=0
  for note in "$@"; do
    "${SOX[@]}" -n -r 11025 -c 1 "$TMP/n$k.wav" synth "$len" pluck "$note" fade 0 "$len" 0.05
    parts+=("$TMP/n$k.wav"); k=$((k + 1))
  done
  "${SOX[@]}" "${parts[@]}" "${FINAL[@]}" "$OUT/music_$name.wav" norm -6
}
loop game 0.18 C4 E4 G4 C5 G4 E4 D4 F4 A4 D5 A4 F4 E4 G4 B4 E5 B4 G4 C4 E4 G4 C5 E5 C5
loop menu 0.45 A3 C4 E4 C4 F3 A3 C4 A3 G3 B3 D4 B3 E3 G3 B3 G3

# ---- the lengths, for the scene file's "audio" lists ----
for group in sfx voice music; do
  echo "\"$group\":"
  for f in "$OUT/${group}_"*.wav; do
    b=$(basename "$f" .wav)
    printf '  {"name": "sound/%s", "length": %.3f},\n' "$b" "$(soxi -D "$f")"
  done
done

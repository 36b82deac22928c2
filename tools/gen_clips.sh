#!/usr/bin/env bash
# Makes every sound clip the app plays (resources/sound/*.wav): the announcer's
# voice lines, the sound effects and the two music loops, as mono WAV files
# (22050 Hz, 16 bit; about 3.6 MB in all). The WAVs are committed; the build
# and the tests never run this script.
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
RATE=22050
FINAL=(-r $RATE -b 16 -c 1 --comment "")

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

# ---- music: two loops of about 23 s, long enough not to tire ----
# Each loop is a chord progression played as plucked arpeggios, every chord
# in several patterns, over a bass note per bar (and, for the menu, a soft
# pad). A pattern lists indexes into the chord's four notes.
note() {  # note FILE LENGTH NOTE [GAIN_DB]
  "${SOX[@]}" -n -r $RATE -c 1 -b 16 "$1" synth "$2" pluck "$3" fade 0 "$2" 0.05 gain "$(( ${4:-0} - 3 ))"
}
# loop NAME NOTE_LENGTH PAD(yes|no) "PATTERN;PATTERN;..." "BASS NOTES..." "CHORD;CHORD;..."
loop() {
  local name=$1 len=$2 pad=$3 patterns=$4 bass=$5 chords=$6
  local melody=() low=() k=0 b=0
  IFS=';' read -ra pats <<<"$patterns"
  IFS=';' read -ra chs <<<"$chords"
  read -ra basses <<<"$bass"
  for pat in "${pats[@]}"; do
    for ci in "${!chs[@]}"; do
      read -ra tones <<<"${chs[$ci]}"
      read -ra idx <<<"$pat"
      for i in "${idx[@]}"; do
        note "$TMP/m$k.wav" "$len" "${tones[$i]}"
        melody+=("$TMP/m$k.wav"); k=$((k + 1))
      done
      local bar; bar=$(awk -v l="$len" -v n="${#idx[@]}" 'BEGIN { printf "%.3f", l * n }')
      note "$TMP/b$b.wav" "$bar" "${basses[$ci]}" -4
      if [ "$pad" = yes ]; then
        "${SOX[@]}" -n -r $RATE -c 1 -b 16 "$TMP/p$b.wav" synth "$bar" sine "${tones[0]}" sine "${tones[2]}" \
          remix - fade 0.3 "$bar" 0.3 gain -20
        "${SOX[@]}" -m "$TMP/b$b.wav" "$TMP/p$b.wav" "$TMP/bp$b.wav"
        mv "$TMP/bp$b.wav" "$TMP/b$b.wav"
      fi
      low+=("$TMP/b$b.wav"); b=$((b + 1))
    done
  done
  "${SOX[@]}" "${melody[@]}" "$TMP/melody.wav"
  "${SOX[@]}" "${low[@]}" "$TMP/low.wav"
  "${SOX[@]}" -m "$TMP/melody.wav" "$TMP/low.wav" "${FINAL[@]}" "$OUT/music_$name.wav" norm -3
}
loop game 0.18 no "0 1 2 3 2 1 0 1;0 2 1 3 0 2 1 3;3 2 1 0 1 2 3 2;0 1 2 3 3 2 1 0" \
  "C3 A2 F2 G2" "C4 E4 G4 C5;A3 C4 E4 A4;F3 A3 C4 F4;G3 B3 D4 G4"
loop menu 0.36 yes "0 1 2 1 3 2 1 2;0 2 3 2 1 2 0 1" \
  "A2 F2 C3 G2" "A3 C4 E4 A4;F3 A3 C4 F4;C4 E4 G4 C5;G3 B3 D4 G4"

# ---- the lengths, for the scene file's "audio" lists ----
for group in sfx voice music; do
  echo "\"$group\":"
  for f in "$OUT/${group}_"*.wav; do
    b=$(basename "$f" .wav)
    printf '  {"name": "sound/%s", "length": %.3f},\n' "$b" "$(soxi -D "$f")"
  done
done

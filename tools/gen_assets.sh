#!/usr/bin/env bash
# Draws every picture resource that ships with the app (resources/**/*.png).
#
# Needs the Debian packages: imagemagick fonts-dejavu-core
#   apt-get install imagemagick fonts-dejavu-core
#
# Usage: tools/gen_assets.sh            (from anywhere; writes below resources/)
#
# The XML tables in resources/xml/ are hand-made and are not touched, except
# that dat_achievement.xml is read to know which medal pictures to draw.
# The script is idempotent: it overwrites each picture, and the same
# ImageMagick version gives byte-identical files (no dates or other metadata
# are written).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
RES="$ROOT/resources"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$FONT" ] || { echo "missing $FONT (apt-get install fonts-dejavu-core)" >&2; exit 1; }

# Find a real ImageMagick (a "convert" earlier in PATH may be something else).
IM=""
if command -v magick >/dev/null 2>&1 && magick -version 2>/dev/null | grep -q ImageMagick; then
  IM=magick
else
  for c in /usr/bin/convert "$(command -v convert 2>/dev/null || true)"; do
    if [ -n "$c" ] && [ -x "$c" ] && "$c" -version 2>/dev/null | grep -q ImageMagick; then
      IM=$c; break
    fi
  done
fi
[ -n "$IM" ] || { echo "ImageMagick not found (apt-get install imagemagick)" >&2; exit 1; }

export MAGICK_THREAD_LIMIT=1   # identical output whatever the machine
export SOURCE_DATE_EPOCH=0

mkdir -p "$RES/pic" "$RES/mode" "$RES/btn" "$RES/ach" "$RES/shop" "$RES/vplayer"

# ---------------------------------------------------------------------------
# Drawing helpers. Each picture is built up in the array A (ImageMagick
# arguments) and written by out.

A=()
new() { A=( -size "$1" xc:none -font "$FONT" ); }
add() { A+=( "$@" ); }

# out FILE: writes A as an 8-bit RGBA PNG without metadata.
out() {
  "$IM" "${A[@]}" +dither -colors 96 -strip \
    -define png:exclude-chunks=date,time,tIME,tEXt,zTXt,iTXt,bKGD,pHYs \
    -define png:compression-level=9 -define png:compression-filter=5 \
    "PNG32:$1"
}

# tile COLOR [W H]: flat rounded tile with a light edge.
tile() {
  local c=$1 w=${2:-128} h=${3:-128}
  local r=$(( (w < h ? w : h) * 5 / 32 ))
  add -stroke none -fill "$c" -draw "roundrectangle 2,2 $((w-3)),$((h-3)) $r,$r" \
      -fill none -stroke 'rgba(255,255,255,0.35)' -strokewidth 3 \
      -draw "roundrectangle 3,3 $((w-4)),$((h-4)) $r,$r" -stroke none
}

# label TEXT [SIZE]: white caption at the bottom of a tile.
label() {
  add -stroke none -fill white -pointsize "${2:-15}" -gravity south \
      -annotate +0+9 "$1" -gravity none
}

# text X Y SIZE COLOR TEXT: text centred on (X, Y) of a W x H picture whose
# centre is (CX, CY) (set by the caller through the globals CX CY).
CX=64; CY=64
text() {
  local dx=$(( $1 - CX )) dy=$(( $2 - CY ))
  local sx sy
  if [ $dx -lt 0 ]; then sx="$dx"; else sx="+$dx"; fi
  if [ $dy -lt 0 ]; then sy="$dy"; else sy="+$dy"; fi
  add -stroke none -fill "$4" -pointsize "$3" -gravity center \
      -annotate "$sx$sy" "$5" -gravity none
}

# ball CX CY R: basketball.
ball() {
  local x=$1 y=$2 r=$3
  local sw=$(( r / 10 > 1 ? r / 10 : 1 ))
  local a=$(( r * 7 / 10 )) q=$(( r * 3 / 10 ))
  add -stroke '#3a1d05' -strokewidth "$sw" -fill '#f08a24' \
      -draw "circle $x,$y $((x+r)),$y" -fill none \
      -draw "line $x,$((y-r)) $x,$((y+r))" \
      -draw "line $((x-r)),$y $((x+r)),$y" \
      -draw "path 'M $((x-a)),$((y-a)) Q $((x-q)),$y $((x-a)),$((y+a))'" \
      -draw "path 'M $((x+a)),$((y-a)) Q $((x+q)),$y $((x+a)),$((y+a))'" \
      -stroke none
}

# person CX TOP SCALE(percent) COLOR: head and shoulders silhouette.
person() {
  local x=$1 t=$2 s=$3 c=$4
  local hr=$(( 13 * s / 100 )) hy=$(( t + 13 * s / 100 ))
  local bw=$(( 24 * s / 100 )) by=$(( t + 56 * s / 100 )) bh=$(( 26 * s / 100 ))
  add -stroke none -fill "$c" -draw "circle $x,$hy $((x+hr)),$hy" \
      -draw "path 'M $((x-bw)),$by A $bw,$bh 0 0 1 $((x+bw)),$by Z'"
}

# star CX CY R COLOR: five-pointed star.
star() {
  local pts
  pts=$(awk -v cx="$1" -v cy="$2" -v R="$3" 'BEGIN {
    pi = atan2(0, -1); s = "";
    for (i = 0; i < 10; i++) {
      r = (i % 2 == 0) ? R : R * 0.42; a = -pi / 2 + i * pi / 5;
      s = s sprintf("%.1f,%.1f ", cx + r * cos(a), cy + r * sin(a));
    }
    print s }')
  add -stroke none -fill "$4" -draw "polygon $pts"
}

# arc CX CY RX RY A0 A1: open arc as a polyline (angles in degrees, 0 is
# east, clockwise); stroke settings are the caller's.
arc() {
  local pts
  pts=$(awk -v cx="$1" -v cy="$2" -v rx="$3" -v ry="$4" -v a0="$5" -v a1="$6" 'BEGIN {
    pi = atan2(0, -1); n = 24; s = "";
    for (i = 0; i <= n; i++) {
      a = (a0 + (a1 - a0) * i / n) * pi / 180;
      s = s sprintf("%.1f,%.1f ", cx + rx * cos(a), cy + ry * sin(a));
    }
    print s }')
  add -draw "stroke-linejoin round stroke-linecap round polyline $pts"
}

# ---------------------------------------------------------------------------
# pic/: status icons of the logo bar and the default user photo.

# Bluetooth rune in a 64 x 64 tile.
bt_rune() {
  add -fill none -stroke "$1" -strokewidth 4 \
      -draw "stroke-linejoin round stroke-linecap round polyline 19,21 44,42 32,54 32,10 44,21 19,43" \
      -stroke none
}
new 64x64; tile '#1565c0' 64 64; bt_rune white
out "$RES/pic/bluetooth1.png"
new 64x64; tile '#4a4f57' 64 64; bt_rune '#b9bec6'
add -stroke '#e53935' -strokewidth 5 -draw "stroke-linecap round" -draw "line 14,50 50,14" -stroke none
out "$RES/pic/bluetooth2.png"

# Wifi mark: three arcs and a dot.
wifi() {
  add -fill none -stroke "$1" -strokewidth 5
  arc 32 48 26 26 225 315; arc 32 48 17 17 225 315; arc 32 48 8 8 230 310
  add -stroke none -fill "$1" -draw "circle 32,49 32,53"
}
new 64x64; tile '#2e7d32' 64 64; wifi white
out "$RES/pic/net_on.png"
new 64x64; tile '#4a4f57' 64 64; wifi '#b9bec6'
add -stroke '#e53935' -strokewidth 5 -draw "stroke-linecap round" \
    -draw "line 40,36 52,48" -draw "line 52,36 40,48" -stroke none
out "$RES/pic/net_off.png"

# Default user photo: grey silhouette on a dark tile.
new 128x128; tile '#37474f'
add \( -size 128x128 xc:none \
       -fill '#b0bec5' -draw "circle 64,48 64,24" \
       -draw "ellipse 64,128 46,44 0,360" \) -compose SrcAtop -composite -compose Over
out "$RES/pic/top_userphoto_default.png"

# The app's logo: a ball dropping through a hoop over the word HOOP, on a
# transparent ground (it sits on the home page and in the logo bar).
new 400x400
add -stroke none -fill '#1f5fa8' -draw "roundrectangle 40,24 360,376 56,56" \
    -fill none -stroke 'rgba(255,255,255,0.35)' -strokewidth 6 \
    -draw "roundrectangle 43,27 357,373 54,54" -stroke none
add -fill white -draw "roundrectangle 96,70 304,196 10,10" \
    -fill none -stroke '#1f5fa8' -strokewidth 8 -draw "rectangle 160,110 240,180" -stroke none
ball 200 178 44
add -fill none -stroke '#f05a1a' -strokewidth 10 -draw "ellipse 200,206 62,12 0,360" \
    -stroke '#dfe6e9' -strokewidth 4 -draw "line 146,214 166,262" -draw "line 176,218 184,262" \
    -draw "line 224,218 216,262" -draw "line 254,214 234,262" -draw "line 160,240 240,240" -stroke none
add -fill white -pointsize 84 -gravity south -annotate +0+40 HOOP -gravity none
out "$RES/pic/logo.png"

# Red spot with a light rim: the count badge of the tips and news buttons.
new 48x48
add -stroke none -fill white -draw "circle 24,24 24,2" -fill '#e53935' -draw "circle 24,24 24,6"
out "$RES/pic/redspot.png"

# The account form's photo preview until a picture is picked: the default
# silhouette on a lighter tile with a plus badge.
new 128x128; tile '#546e7a'
add \( -size 128x128 xc:none \
       -fill '#cfd8dc' -draw "circle 64,48 64,24" \
       -draw "ellipse 64,128 46,44 0,360" \) -compose SrcAtop -composite -compose Over
add -stroke none -fill '#2e9e4f' -draw "circle 100,100 100,80" \
    -fill white -draw "rectangle 97,88 103,112" -draw "rectangle 88,97 112,103"
out "$RES/pic/top_userphoto.png"

# Face of the button that opens the picture picker (the label is the widget's own).
new 240x64
add -stroke none -fill '#00897b' -draw "roundrectangle 1,1 238,62 28,28" \
    -fill 'rgba(255,255,255,0.22)' -draw "roundrectangle 8,5 231,28 20,12" \
    -fill none -stroke 'rgba(0,0,0,0.35)' -strokewidth 2 \
    -draw "roundrectangle 2,2 237,61 28,28" -stroke none
out "$RES/pic/button_uploadphoto.png"

# ---------------------------------------------------------------------------
# mode/: the picture of the mode bar for each screen.

new 128x128; tile '#1f5fa8'; ball 64 50 32; label SINGLE
out "$RES/mode/top_singleplayer.png"

new 128x128; tile '#7d3c98'
person 46 22 100 '#d7bde2'; person 82 22 100 white; label MULTI
out "$RES/mode/top_multiplayer.png"

new 128x128; tile '#b03a2e'
add -stroke none -fill white -draw "polygon 70,14 48,56 64,56 56,90 82,44 66,44 76,14"
text 36 52 30 'rgba(255,255,255,0.9)' V; text 96 52 30 'rgba(255,255,255,0.9)' S
label CHALLENGE 14
out "$RES/mode/top_offlinechallenge.png"

trophy() {   # trophy in the upper part of a 128 tile
  add -stroke none -fill '#f5c542' \
      -draw "path 'M 40,20 L 88,20 L 86,50 Q 64,76 42,50 Z'" \
      -draw "rectangle 59,62 69,78" -draw "roundrectangle 44,78 84,90 4,4" \
      -fill none -stroke '#f5c542' -strokewidth 5
  arc 40 36 10 12 90 270; arc 88 36 10 12 -90 90
  add -stroke none
  star 64 38 10 '#b7950b'
}
new 128x128; tile '#117a65'; trophy; label RESULT
out "$RES/mode/top_result.png"

podium() {   # podium with places 1 to 3
  add -stroke none -fill white \
      -draw "rectangle 22,52 50,94" -draw "rectangle 50,34 78,94" -draw "rectangle 78,64 106,94"
  text 36 72 20 "$1" 2; text 64 58 24 "$1" 1; text 92 80 18 "$1" 3
}
new 128x128; tile '#ca6f1e'; podium '#ca6f1e'; star 64 20 11 '#ffe082'; label RANKING
out "$RES/mode/top_ranking.png"

ladder() {   # ladder, rails and rungs
  add -stroke "$1" -strokewidth 6 -draw "stroke-linecap round" \
      -draw "line 44,16 44,94" -draw "line 84,16 84,94" -strokewidth 5 \
      -draw "line 44,28 84,28" -draw "line 44,45 84,45" \
      -draw "line 44,62 84,62" -draw "line 44,79 84,79" -stroke none
}
new 128x128; tile '#1e8449'; ladder white; ball 96 26 12; label LADDER
out "$RES/mode/top_ladder.png"

new 128x128; tile '#a04000'; podium '#a04000'
add -stroke '#ffe082' -strokewidth 3 -draw "line 56,8 56,30" -draw "line 72,8 72,30" \
    -draw "line 56,13 72,13" -draw "line 56,20 72,20" -draw "line 56,27 72,27" -stroke none
label 'LADDER RANK' 13
out "$RES/mode/top_ranking_ladder.png"

new 128x128; tile '#5b2c6f'
add -stroke none -fill '#e74c3c' -draw "polygon 46,12 60,12 70,44 56,44" \
    -fill '#3498db' -draw "polygon 82,12 68,12 58,44 72,44"
add -fill '#f5c542' -draw "circle 64,62 64,34" -fill '#d4a017' -draw "circle 64,62 64,40"
star 64 62 18 '#fff3c4'; label AWARDS
out "$RES/mode/top_achievement.png"

new 128x128; tile '#b7950b'
add -stroke none -fill white -draw "polygon 30,44 50,44 84,22 84,80 50,58 30,58" \
    -draw "roundrectangle 40,56 54,82 4,4" \
    -fill none -stroke white -strokewidth 4
arc 86 51 12 14 300 420; arc 86 51 22 24 305 415
add -stroke none
label NEWS
out "$RES/mode/top_announce.png"

new 128x128; tile '#2e4053'
add -stroke none -fill '#ffd54f' -draw "circle 64,44 64,18" \
    -draw "polygon 48,58 80,58 74,72 54,72" \
    -fill '#cfd8dc' -draw "roundrectangle 52,72 76,86 3,3" \
    -stroke '#90a4ae' -strokewidth 2 -draw "line 52,77 76,77" -draw "line 52,81 76,81" \
    -stroke '#fff8e1' -strokewidth 3 -fill none
arc 64 44 15 15 195 260
add -stroke none
label TIPS
out "$RES/mode/top_tips.png"

new 128x128; tile '#c2185b'
add -fill none -stroke white -strokewidth 6
arc 64 42 16 18 180 360
add -stroke none -fill white -draw "roundrectangle 36,40 92,94 8,8"
ball 64 68 14; label SHOP
out "$RES/mode/top_shop.png"

# ---------------------------------------------------------------------------
# btn/: button pictures (the label is the widget's own text).

# bar NAME COLOR: wide rounded button face with a highlight band.
bar() {
  new 240x64
  add -stroke none -fill "$2" -draw "roundrectangle 1,1 238,62 28,28" \
      -fill 'rgba(255,255,255,0.22)' -draw "roundrectangle 8,5 231,28 20,12" \
      -fill none -stroke 'rgba(0,0,0,0.35)' -strokewidth 2 \
      -draw "roundrectangle 2,2 237,61 28,28" -stroke none
  out "$RES/btn/$1.png"
}
bar button_bar_3w '#f39c12'   # active / connected / action
bar button_bar_4w '#6c7a89'   # inactive / disconnected
bar button_bar_5w '#2d7dd2'   # waiting / finished challenge

# toggle NAME TRACK KNOB_X TEXT TEXT_X
toggle() {
  new 128x64
  add -stroke none -fill "$2" -draw "roundrectangle 2,6 125,57 25,25" \
      -fill white -draw "circle $3,32 $3,10"
  CX=64; CY=32; text "$5" 32 18 white "$4"; CX=64; CY=64
  out "$RES/btn/$1.png"
}
toggle button_on '#2e9e4f' 99 ON 42
toggle button_off '#5f6670' 29 OFF 84

# ---------------------------------------------------------------------------
# ach/: the achievement list's row background and one medal per catalog entry.

new 480x80
add -stroke none -fill '#22304a' -draw "roundrectangle 1,1 478,78 14,14" \
    -fill '#f08a24' -draw "roundrectangle 1,1 14,78 6,6" -draw "rectangle 8,1 14,78" \
    -fill 'rgba(255,255,255,0.06)' -draw "roundrectangle 16,4 474,36 10,10" \
    -fill none -stroke 'rgba(255,255,255,0.30)' -strokewidth 2 \
    -draw "roundrectangle 2,2 477,77 14,14" -stroke none \
    -fill none -stroke 'rgba(255,255,255,0.18)' -strokewidth 2 -draw "circle 436,40 436,10" -stroke none
out "$RES/ach/rewardbar_1.png"

# Text printed on the medal of each family/step.
medal_text() {
  case "$1_$2" in
    1_0) echo HI ;;   1_1) echo WIN ;;  1_2) echo S4 ;;   1_3) echo 5 ;;    1_4) echo VS ;;
    2_0) echo 225 ;;  2_1) echo 300 ;;  2_2) echo 350 ;;  2_3) echo 400 ;;  2_4) echo 500 ;;
    3_0) echo 100 ;;  3_1) echo 500 ;;  3_2) echo 1K ;;
    4_0) echo 10 ;;   4_1) echo 30 ;;   4_2) echo 50 ;;   4_3) echo 100 ;;
    5_0) echo 100 ;;  5_1) echo 500 ;;  5_2) echo 1K ;;
    6_0) echo 50 ;;   6_1) echo 100 ;;  6_2) echo 500 ;;
    8_0) echo 50 ;;   8_1) echo 100 ;;  8_2) echo 500 ;;
    9_0) echo 10h ;;  9_1) echo 100h ;; 9_2) echo 1Kh ;;
    10_0) echo 2d ;;  10_1) echo 7d ;;  10_2) echo 30d ;;
    11_0) echo 10K ;; 11_1) echo 100K ;; 11_2) echo 1M ;;
    12_0) echo FB ;;  12_1) echo TW ;;
    13_*) echo "L$(( $2 + 1 ))" ;;
    14_0) echo 5s ;;  14_1) echo 10s ;; 14_2) echo x10 ;;
    *) echo "$1-$2" ;;
  esac
}
# Small caption under the number: what the family counts.
medal_caption() {
  case "$1" in
    1) echo FIRST ;; 2) echo ARCADE ;; 3) echo GAMES ;; 4) echo 1 BALL ;; 5) echo GAMES ;;
    6) echo WINS ;; 8) echo DUELS ;; 9) echo ONLINE ;; 10) echo STREAK ;; 11) echo TOTAL ;;
    12) echo LINKED ;; 13) echo LEVEL ;; 14) echo SPEED ;; *) echo "" ;;
  esac
}
ribbon_color() {
  case "$1" in
    1) echo '#e53935' ;; 2) echo '#fb8c00' ;; 3) echo '#8e24aa' ;; 4) echo '#1e88e5' ;;
    5) echo '#5e35b1' ;; 6) echo '#43a047' ;; 8) echo '#d81b60' ;; 9) echo '#00897b' ;;
    10) echo '#3949ab' ;; 11) echo '#f4511e' ;; 12) echo '#039be5' ;; 13) echo '#7cb342' ;;
    14) echo '#c62828' ;; *) echo '#546e7a' ;;
  esac
}

# medal FILE FAMILY STEP MEDAL
medal() {
  local face rim ink rc t n ps
  case "$4" in
    Gold)   face='#f7c948'; rim='#b8860b'; ink='#5a3d00' ;;
    Silver) face='#dfe3e8'; rim='#8a929b'; ink='#2f353b' ;;
    *)      face='#d8925a'; rim='#8c5223'; ink='#3b1d08' ;;
  esac
  rc=$(ribbon_color "$2")
  t=$(medal_text "$2" "$3")
  n=${#t}
  if [ "$n" -le 1 ]; then ps=44; elif [ "$n" -eq 2 ]; then ps=36; elif [ "$n" -eq 3 ]; then ps=29; else ps=23; fi
  new 128x128
  add -stroke none -fill "$rc" -draw "polygon 34,2 58,2 72,46 48,46" \
      -draw "polygon 94,2 70,2 56,46 80,46" \
      -fill 'rgba(0,0,0,0.25)' -draw "polygon 58,2 64,2 64,20"
  add -fill "$rim" -draw "circle 64,78 64,30" -fill "$face" -draw "circle 64,78 64,36" \
      -fill none -stroke "$rim" -strokewidth 2 -draw "circle 64,78 64,40" -stroke none
  CX=64; CY=64
  text 64 72 "$ps" "$ink" "$t"
  text 64 101 11 "$ink" "$(medal_caption "$2")"
  out "$RES/ach/$1.png"
}

ACH_XML="$RES/xml/dat_achievement.xml"
[ -f "$ACH_XML" ] || { echo "missing $ACH_XML" >&2; exit 1; }
grep -o '<DATA [^>]*>' "$ACH_XML" | while IFS= read -r line; do
  t0=$(printf '%s\n' "$line" | sed -n 's/.* Type0="\([0-9]*\)".*/\1/p')
  t1=$(printf '%s\n' "$line" | sed -n 's/.* Type1="\([0-9]*\)".*/\1/p')
  md=$(printf '%s\n' "$line" | sed -n 's/.* Medal="\([^"]*\)".*/\1/p')
  pc=$(printf '%s\n' "$line" | sed -n 's/.* Pic="\([^"]*\)".*/\1/p')
  [ -n "$pc" ] || continue
  medal "$pc" "$t0" "$t1" "$md"
done

# ---------------------------------------------------------------------------
# shop/: the two shop item pictures (hoop, ball set), drawn at 256 and
# scaled to 192 x 192.

new 256x256
add -stroke none -fill '#1c2833' -draw "roundrectangle 2,2 253,253 28,28" \
    -fill '#2c3e50' -draw "roundrectangle 2,170 253,253 28,28" -draw "rectangle 2,170 253,210"
add -fill '#7f8c8d' -draw "rectangle 122,132 134,206" -draw "roundrectangle 96,200 160,212 5,5"
add -fill white -draw "roundrectangle 48,28 208,132 8,8" \
    -fill none -stroke '#e74c3c' -strokewidth 5 -draw "rectangle 100,64 156,112" -stroke none
add -fill none -stroke '#dfe6e9' -strokewidth 2 \
    -draw "line 92,124 104,168" -draw "line 112,124 116,168" -draw "line 128,124 128,168" \
    -draw "line 144,124 140,168" -draw "line 164,124 152,168" \
    -draw "line 98,146 158,146" -draw "line 102,160 154,160" \
    -stroke '#f05a1a' -strokewidth 6 -draw "ellipse 128,122 40,8 0,360" -stroke none
ball 196 196 26
add -fill white -pointsize 20 -gravity south -annotate +0+10 'ARCADE HOOP' -gravity none -filter Triangle -resize 192x192 +dither -colors 32
out "$RES/shop/SHOP PHOTO 1.png"

new 256x256
add -stroke none -fill '#1c2833' -draw "roundrectangle 2,2 253,253 28,28" \
    -fill '#2c3e50' -draw "roundrectangle 2,170 253,253 28,28" -draw "rectangle 2,170 253,210"
ball 78 150 44; ball 178 150 44; ball 128 88 44
add -fill white -pointsize 20 -gravity south -annotate +0+10 'BALL SET' -gravity none -filter Triangle -resize 192x192 +dither -colors 32
out "$RES/shop/SHOP PHOTO 2.png"

# ---------------------------------------------------------------------------
# vplayer/: one picture per virtual player, Name_0 .. Name_(n-1), where n is
# the number of players in dat_vplayer.xml.

VP_XML="$RES/xml/dat_vplayer.xml"
[ -f "$VP_XML" ] || { echo "missing $VP_XML" >&2; exit 1; }
VP_COUNT=$(grep -c '<DATA ' "$VP_XML")
BGS=( '#1f5fa8' '#7d3c98' '#b03a2e' '#117a65' '#ca6f1e' '#2e4053'
      '#1e8449' '#c2185b' '#5b2c6f' '#a04000' '#00838f' '#6d4c41' )
JERSEYS=( '#f5b041' '#58d68d' '#5dade2' '#f4d03f' '#ecf0f1' '#ec7063'
          '#f8c471' '#85c1e9' '#f7dc6f' '#76d7c4' '#f1948a' '#bb8fce' )
k=0
while [ "$k" -lt "$VP_COUNT" ]; do
  bg=${BGS[$(( k % ${#BGS[@]} ))]}
  js=${JERSEYS[$(( (k * 5) % ${#JERSEYS[@]} ))]}
  new 128x128; tile "$bg"
  add \( -size 128x128 xc:none \
         -fill '#e0e0e0' -draw "circle 64,46 64,24" \
         -fill "$js" -draw "ellipse 64,130 48,50 0,360" \
         -fill "$bg" -draw "polygon 50,80 78,80 64,96" \) \
      -compose SrcAtop -composite -compose Over
  CX=64; CY=64
  text 64 112 22 "$bg" "$(( k + 1 ))"
  out "$RES/vplayer/Name_$k.png"
  k=$(( k + 1 ))
done

echo "pictures written below $RES"

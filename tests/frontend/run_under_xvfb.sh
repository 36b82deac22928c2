#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display
# number itself (-displayfd), audio goes to SDL's dummy driver, and the
# server stops when the command ends.
set -euo pipefail
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1400x1800x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
xpid=$!
cleanup() { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; rm -f "$numfile"; }
trap cleanup EXIT
for _ in $(seq 200); do
  [ -s "$numfile" ] && break
  kill -0 "$xpid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n 1 "$numfile")
[ -n "$display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
"$@"

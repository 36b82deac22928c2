#!/bin/sh
# Runs push_challenge.hoop and checks the notifications it printed: none
# before the challenge, then each of its two texts once, then none.
hoop="$1"
here=$(dirname "$0")
d=$(mktemp -d)
out="$d/out.txt"
"$hoop" --headless --seed 1 --data-dir "$d" --script "$here/push_challenge.hoop" >"$out" 2>"$d/err.txt"
r=$?
if [ $r -ne 0 ]; then cat "$d/err.txt" "$out"; rm -rf "$d"; exit $r; fi
got=$(grep -A1 '^notifications=' "$out" | grep -v '^--$')
want='notifications=0
notifications=1
  bob_pc is challenging you (alice_pc).
notifications=1
  You are challenging (alice_pc).
notifications=0'
fail=0
if [ "$got" != "$want" ]; then
    echo "notifications printed:"; echo "$got"; echo "wanted:"; echo "$want"; fail=1
fi
rm -rf "$d"
exit $fail

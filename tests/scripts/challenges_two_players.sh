#!/bin/sh
# Runs challenges_two_players.hoop and checks the rows it printed.
hoop="$1"
here=$(dirname "$0")
d=$(mktemp -d)
out="$d/out.txt"
"$hoop" --headless --seed 1 --data-dir "$d" --script "$here/challenges_two_players.hoop" >"$out" 2>"$d/err.txt"
r=$?
if [ $r -ne 0 ]; then cat "$d/err.txt" "$out"; rm -rf "$d"; exit $r; fi
fail=0
want() {
    if ! grep -qF -- "$1" "$out"; then echo "missing: $1"; fail=1; fi
}
want 'OfflineListAdapter[0].TitleText="alice_ch"'
want 'OfflineListAdapter[0].ButtonChall="Challenge"'
want 'OfflineListAdapter[0].T_LastOnline="Online"'
want 'OfflineListAdapter[0].ButtonChall="wait"'
want 'OfflineListAdapter[0].ButtonChall="Accept"'
want 'OfflineListAdapter[0].TitleText="bob_ch"'
want 'OfflineListAdapter[0].ButtonChall="You Win\nY: 8 O: 6"'
want 'OfflineListAdapter[0].ButtonRec="ReC"'
want 'send2server Post_Offline_End'
if [ $fail -ne 0 ]; then cat "$out"; fi
rm -rf "$d"
exit $fail

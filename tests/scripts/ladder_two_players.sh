#!/bin/sh
# Runs ladder_two_players.hoop and checks the standings bea saw before and
# after her ladder challenge.
hoop="$1"
here=$(dirname "$0")
. "$here/ladder_rows.sh"
d=$(mktemp -d)
out="$d/out.txt"
"$hoop" --headless --seed 1 --data-dir "$d" --script "$here/ladder_two_players.hoop" >"$out" 2>"$d/err.txt"
r=$?
if [ $r -ne 0 ]; then cat "$d/err.txt" "$out"; rm -rf "$d"; exit $r; fi
fail=0
sed -n '/^vn_core.g_str_Username=bea_ld$/,/^vn_core.g_nLDAC_Score=/p' "$out" >"$d/before.txt"
sed -n '/^vn_core.g_nLDAC_Score=8$/,$p' "$out" >"$d/after.txt"
grep -qxF 'RankingLadderListAdapter.count=3' "$d/before.txt" || { echo "before: not 3 rows"; fail=1; }
grep -qxF 'RankingLadderListAdapter.count=3' "$d/after.txt" || { echo "after: not 3 rows"; fail=1; }
# bea (4) in the middle: a challenge only on the row above her.
ladder_rows "$d/before.txt" 0 ann_ld 6 shown
ladder_rows "$d/before.txt" 1 bea_ld 4 hidden
ladder_rows "$d/before.txt" 2 cy_ld 2 hidden
# She beat ann's 6 with 8: on top, nobody above her to challenge.
ladder_rows "$d/after.txt" 0 bea_ld 8 hidden
ladder_rows "$d/after.txt" 1 ann_ld 6 hidden
ladder_rows "$d/after.txt" 2 cy_ld 2 hidden
grep -qF 'send2server Post_LDAC_AC_ChallengeTo' "$out" || { echo "no ladder challenge post"; fail=1; }
if [ $fail -ne 0 ]; then cat "$out"; fi
rm -rf "$d"
exit $fail

#!/bin/sh
# Runs ladder_demo.hoop with 12 demo players and checks the rows it printed.
hoop="$1"
here=$(dirname "$0")
. "$here/ladder_rows.sh"
d=$(mktemp -d)
out="$d/out.txt"
echo '{"demoPlayers": 12}' >"$d/config.json"
"$hoop" --headless --seed 1 --data-dir "$d" --config "$d/config.json" --script "$here/ladder_demo.hoop" \
    >"$out" 2>"$d/err.txt"
r=$?
if [ $r -ne 0 ]; then cat "$d/err.txt" "$out"; rm -rf "$d"; exit $r; fi
fail=0
section() { sed -n "/^$1\$/,/^$2/p" "$out" >"$d/$3"; }
section 'vn_core.g_n_RankSelType=0' 'vn_core.g_str_Menu_Cur=' rankings.txt
section 'vn_core.g_str_Menu_Cur=3.20.2' 'vn_core.g_str_Username=' ladder_sb.txt
section 'vn_core.g_str_Username=newbie' 'vn_core.g_nLDAC_Score=' ladder_ac.txt
sed -n '/^vn_core.g_nLDAC_Score=24$/,$p' "$out" >"$d/after.txt"
# Both rankings list the twelve, best first.
if [ "$(grep -c '^RankListAdapter.count=12$' "$d/rankings.txt")" != 2 ]; then
    echo "the arcade and single-ball rankings do not both list 12"; fail=1
fi
awk -F'"' '/^RankListAdapter.count=/ { last = -1 }
    /^RankListAdapter\[[0-9]+\].Tex_Score=/ { s = $2 + 0; if (last >= 0 && s > last) { print "ranking out of order: " $0; bad = 1 } last = s }
    END { exit bad }' "$d/rankings.txt" || fail=1
# Both ladders: twelve rows, each with a challenge for a player without a row.
for f in ladder_sb.txt ladder_ac.txt; do
    grep -qxF 'RankingLadderListAdapter.count=12' "$d/$f" || { echo "$f: not 12 rows"; fail=1; }
    if grep -q 'ButtonChall.shown=false' "$d/$f"; then echo "$f: a hidden challenge button"; fail=1; fi
done
ladder_own_row "$d/ladder_ac.txt" newbie 12
# After the win: the newcomer above the beaten bottom row, challenges only above.
bottom=$(sed -n 's/^RankingLadderListAdapter\[11\].Tex_Name="\(.*\)"$/\1/p' "$d/ladder_ac.txt")
grep -qxF 'RankingLadderListAdapter.count=13' "$d/after.txt" || { echo "after: not 13 rows"; fail=1; }
ladder_rows "$d/after.txt" 11 newbie 24 hidden
ladder_rows "$d/after.txt" 12 "$bottom" "$(sed -n 's/^RankingLadderListAdapter\[11\].Tex_Score="\(.*\)"$/\1/p' "$d/ladder_ac.txt")" hidden
ladder_own_row "$d/after.txt" newbie 13
if [ $fail -ne 0 ]; then cat "$out"; fi
rm -rf "$d"
exit $fail

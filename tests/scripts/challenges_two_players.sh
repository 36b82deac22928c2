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
# bob's row, from his end, after alice answered: the result he sent with its
# asterisk, and "ReC".
sed -n '/^vn_core.g_str_Username=bob_ch$/,$p' "$out" >"$d/bob.txt"
for line in 'OfflineListAdapter[0].TitleText="alice_ch"' \
    'OfflineListAdapter[0].ButtonChall="You Lose*\nY: 6  O: 8"' 'OfflineListAdapter[0].ButtonRec="ReC"'; do
    if ! grep -qxF -- "$line" "$d/bob.txt"; then printf 'missing in the row of bob: %s\n' "$line"; fail=1; fi
done
if grep -qF 'OfflineListAdapter[0].ButtonRec.shown=false' "$d/bob.txt"; then
    echo "bob's ReC is hidden"; fail=1
fi
# Each of bob's replayed baskets lands in the first frame whose stage time
# passes the second he scored it (one frame is 1/30 s).
record=$(sed -n 's/^vn_core.g_str_BestACProcess=//p' "$out" | head -n 1)
times=$(sed -n 's/^vn_core.g_f_Time=//p' "$out" | tr '\n' ' ')
if ! echo "$record" | awk -v times="$times" '{
        n = split($0, entries, "@"); split(times, seen, " "); k = 0
        for (i = 1; i <= n; i++) {
            if (entries[i] == "") continue
            split(entries[i], p, "_"); k++
            if (!(seen[k] > p[2] && seen[k] - p[2] < 0.07)) { print "basket " k " at " p[2] " shown at " seen[k]; bad = 1 }
        }
        if (k != 3 || length(seen) != 3) { print "expected 3 baskets and 3 times: " $0 " / " times; bad = 1 }
        exit bad
    }'; then fail=1; fi
if [ $fail -ne 0 ]; then cat "$out"; fi
rm -rf "$d"
exit $fail

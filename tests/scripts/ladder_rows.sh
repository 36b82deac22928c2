# Shared by the ladder scripts' checks (sourced): ladder_rows FILE ROW NAME
# SCORE shown|hidden checks one row of the standings printed by
# `rows RankingLadderListAdapter` in FILE, its challenge button shown or
# hidden; a mismatch sets fail=1.
ladder_rows() {
    f="$1" row="RankingLadderListAdapter[$2]"
    for line in "$row.Tex_Name=\"$3\"" "$row.Tex_Score=\"$4\"" "$row.ButtonChall=\"Challenge\""; do
        if ! grep -qxF -- "$line" "$f"; then echo "missing: $line"; fail=1; fi
    done
    hidden=no
    if grep -qxF -- "$row.ButtonChall.shown=false" "$f"; then hidden=yes; fi
    if [ "$5" = shown ] && [ $hidden = yes ]; then echo "$row ($3): challenge button hidden"; fail=1; fi
    if [ "$5" = hidden ] && [ $hidden = no ]; then echo "$row ($3): challenge button shown"; fail=1; fi
}

# ladder_own_row FILE NAME COUNT checks the own-row rule over all COUNT rows:
# a challenge button on every row above NAME's row, none on it or below (on
# every row when NAME has none).
ladder_own_row() {
    own=$(sed -n "s/^RankingLadderListAdapter\[\([0-9]*\)\].Tex_Name=\"$2\"\$/\1/p" "$1")
    [ -n "$own" ] || own=$3
    i=0
    while [ $i -lt "$3" ]; do
        hidden=no
        if grep -qxF -- "RankingLadderListAdapter[$i].ButtonChall.shown=false" "$1"; then hidden=yes; fi
        if [ $i -lt "$own" ] && [ $hidden = yes ]; then echo "$1: row $i above $2 has no challenge"; fail=1; fi
        if [ $i -ge "$own" ] && [ $hidden = no ]; then echo "$1: row $i (not above $2) has a challenge"; fail=1; fi
        i=$((i + 1))
    done
}

#!/usr/bin/env bash
# SIGTERM ends the headless console cleanly, even while it waits for a line:
# the shell's status for the signal (143) and the log written out.
set -uo pipefail
hoop=$1
dir=$(mktemp -d)
pid=
cleanup() { exec 3>&- 2>/dev/null; [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $1" >&2; cat "$dir/out" >&2; exit 1; }

mkfifo "$dir/in"
"$hoop" --headless --console --data-dir "$dir/data" <"$dir/in" >"$dir/out" 2>&1 &
pid=$!
exec 3>"$dir/in"
echo "frames 2" >&3
for _ in $(seq 200); do
  [ "$(grep -o '> ' "$dir/out" | wc -l)" -ge 2 ] && break
  sleep 0.02
done
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 143 ] || fail "exit status $rc after SIGTERM, wanted 143"
[ -s "$dir/data/hoop.log" ] || fail "nothing in hoop.log"
echo "the console stopped cleanly on SIGTERM"

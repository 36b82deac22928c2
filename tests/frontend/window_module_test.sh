#!/usr/bin/env bash
# `hoop` opens its window through hoop-window.so: starts the real executable
# (run under an X server of its own), waits until the window is up, stops it
# with SIGTERM and expects a clean stop with the log written out.
set -uo pipefail
hoop=$1
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: $1" >&2; cat "$dir/out" >&2; exit 1; }

"$hoop" --data-dir "$dir/data" >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 400); do
  grep -q "window open" "$dir/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
grep -q "window open" "$dir/out" || fail "no window (output below)"
sleep 0.3
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM"
grep -q "hoop stopped" "$dir/out" || fail "no clean stop"
grep -q "desktop: window open" "$dir/data/hoop.log" || fail "the window's log line is not in hoop.log"
echo "window opened through the module and stopped cleanly"

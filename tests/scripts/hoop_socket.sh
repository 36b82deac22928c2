#!/bin/sh
# Runs hoop-sim as its own process on a fresh socket and a headless app
# against it through the socket backend: hoop_socket.sh HOOP HOOP_SIM SCRIPT
hoop=$1
sim=$2
script=$3
d=$(mktemp -d) || exit 2
sock=$d/hoop.sock
"$sim" --socket "$sock" </dev/null >"$d/sim.out" 2>&1 &
simpid=$!
i=0
while [ ! -S "$sock" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
"$hoop" --headless --seed 1 --data-dir "$d" --hoop "socket:$sock" --script "$script"
r=$?
kill "$simpid" 2>/dev/null
wait "$simpid" 2>/dev/null
# hoop-sim printed the displays the app asked for.
if [ $r -eq 0 ] && ! grep -q "hoop time=88 " "$d/sim.out"; then
    echo "hoop-sim never showed the idle time 88:"
    cat "$d/sim.out"
    r=1
fi
rm -rf "$d"
exit $r

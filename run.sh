#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app: the desktop window
# with the in-process simulated hoop. `./run.sh --headless` gives the
# interactive console instead. Other arguments go to the app (for example:
# ./run.sh --hoop socket:/tmp/hoop.sock, ./run.sh --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target hoop
args=("$@")
if [ "${1:-}" = "--headless" ]; then
  driven=0
  for a in "$@"; do
    case "$a" in --script|--console) driven=1 ;; esac
  done
  [ "$driven" -eq 1 ] || args+=(--console)
fi
exec build/default/frontend/hoop "${args[@]}"

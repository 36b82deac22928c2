#!/usr/bin/env bash
# Two runs of the app with one data folder: the settings switches and the
# last logon outlive a logout and a restart.
set -euo pipefail
hoop="$1"; here="$(dirname "$0")"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
"$hoop" --headless --seed 1 --data-dir "$data" --script "$here/accounts_restart_first.hoop"
"$hoop" --headless --seed 1 --data-dir "$data" --script "$here/accounts_restart_second.hoop"
echo "accounts restart: ok"

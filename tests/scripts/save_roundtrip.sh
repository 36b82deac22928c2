#!/usr/bin/env bash
# Two runs of the app with one data folder: the second reads back what the
# first saved, and no file of the data folder holds the password in clear.
set -euo pipefail
hoop="$1"; here="$(dirname "$0")"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
"$hoop" --headless --seed 1 --data-dir "$data" --script "$here/save_first_run.hoop"
"$hoop" --headless --seed 1 --data-dir "$data" --script "$here/save_second_run.hoop"
if grep -rl "open sesame" "$data"; then
  echo "the password is stored in clear" >&2
  exit 1
fi
echo "save round trip: ok"

#!/usr/bin/env bash
# expect_exit.sh CODE HOOP SCRIPT-TEXT: runs the script text and checks the
# runner's exit status (0 all held, 1 an expectation failed, 2 malformed).
set -uo pipefail
want="$1"; hoop="$2"; script="$3"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
printf '%b\n' "$script" | "$hoop" --headless --seed 1 --data-dir "$data" --script -
got=$?
if [ "$got" != "$want" ]; then
  echo "exit status $got, wanted $want" >&2
  exit 1
fi

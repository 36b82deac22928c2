#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through
# ctest with per-test time-outs. `./test.sh asan` uses the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-default}"
tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"

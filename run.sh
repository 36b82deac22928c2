#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app. Arguments go to the
# app (for example: ./run.sh --headless --console).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target hoop
exec build/default/frontend/hoop "$@"

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing. Works as root, or through sudo for an ordinary user.
#
# Not installed here: espeak-ng and sox, which only tools/gen_clips.sh needs
# to remake the committed sound clips (apt-get install espeak-ng sox).
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  nlohmann-json3-dev libpugixml-dev libssl-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev
  libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core xvfb xauth libx11-dev libxtst6
  libcpp-httplib-dev libsqlite3-dev
  libcurl4-openssl-dev
  clang-14 libclang-rt-14-dev clang-format-14
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: missing packages (${missing[*]}) and neither root nor sudo; install them and retry" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

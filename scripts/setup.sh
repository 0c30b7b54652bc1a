#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need; does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  xvfb xdotool x11-utils imagemagick python3
  valgrind clang-tidy cppcheck
  desktop-file-utils appstream
  dpkg-dev file
  libhwy-dev libboost-math-dev libboost-random-dev libtbb-dev qemu-user
  libcli11-dev nlohmann-json3-dev libpng-dev parallel
  libeigen3-dev
  qt6-svg-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ $status != "install ok installed" ]]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing; does nothing when all are there.
#   setup.sh          what building and running the programs needs (./scripts/run.sh)
#   setup.sh --test   that, and the tools of every test (./scripts/test.sh, ./scripts/bench.sh)
# When another apt-get or dpkg holds the package lock, it waits for it rather than failing.
set -euo pipefail

build_and_run=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-svg-dev fonts-liberation
  libhwy-dev libboost-math-dev libboost-random-dev libeigen3-dev
  libcli11-dev nlohmann-json3-dev libpng-dev
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev
  xvfb xdotool x11-utils imagemagick python3
  valgrind clang-tidy cppcheck qemu-user
  desktop-file-utils appstream dpkg-dev file lintian
  parallel slurm-wlm munge
  clang libclang-rt-14-dev ccache
)

case ${1:-} in
  "") packages=("${build_and_run[@]}") ;;
  --test) packages=("${build_and_run[@]}" "${tests[@]}") ;;
  *)
    echo "usage: setup.sh [--test]" >&2
    exit 2
    ;;
esac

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
# Another apt-get (an unattended upgrade, a second terminal) may hold the locks for minutes. install waits
# for dpkg's lock by apt's own option; update's lock on the package lists has no such option, so it is tried
# again while the only failure is that lock.
lock_seconds=900
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
for ((waited = 0; ; waited += 5)); do
  if $sudo apt-get update -qq 2>"$update_log"; then break; fi
  if ! grep -q 'Could not get lock' "$update_log" || ((waited >= lock_seconds)); then
    cat "$update_log" >&2
    exit 1
  fi
  ((waited % 60 == 0)) && echo "Waiting for another apt-get to finish: $(grep -m1 'Could not get lock' "$update_log")"
  sleep 5
done
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$lock_seconds install -y -qq \
  --no-install-recommends "${missing[@]}"

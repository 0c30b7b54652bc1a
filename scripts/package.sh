#!/usr/bin/env bash
# Builds the two Debian packages, vorlund-cli and vorlund, in a Release build with Debian's hardening flags
# (from dpkg-buildflags, as a Debian build would have them) and prints the paths of the .deb files.
#   package.sh [BUILD_DIR]    (default: build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/deb}")
# dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) is among the test tools.
bash scripts/setup.sh --test >&2

# CMake reads CXXFLAGS and LDFLAGS from the environment on a first configure; it has no CPPFLAGS, where
# _FORTIFY_SOURCE comes from.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# The flags are fixed in the build folder's cache by its first configure; start from an empty one.
rm -f "$build/CMakeCache.txt"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" \
  -DCMAKE_STRIP="$PWD/packaging/debian-strip.sh" \
  -DVORLUND_TESTS=OFF >&2
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/*.deb

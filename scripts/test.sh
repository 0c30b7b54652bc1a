#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build (headless tests, the program
# driven in a real X server, the memcheck run), static analysis, the Release build of the headless suite,
# the Debian package installed and run, and the AddressSanitizer + UndefinedBehaviorSanitizer build of the
# headless suite with leak detection, and the fuzz targets for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
# A preset cannot name the machine's core count, and Ninja alone would start two jobs more than it has.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Every build compiles through ccache (CMakeLists.txt finds it): a clone in another folder still hits.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1"

echo "== default build =="
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default

echo "== static analysis =="
bash scripts/static_analysis.sh build/default

echo "== Release build =="
cmake --preset release-tests >/dev/null
cmake --build --preset release-tests
ctest --preset release-tests

echo "== Debian package =="
bash tests/packaging/deb_test.sh build/deb

echo "== sanitizer build =="
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

echo "== fuzzing (shard reader, palette reader) =="
bash scripts/fuzz.sh 20

#!/usr/bin/env bash
# Installs what building and running need, builds every program (the window and vorlund-cli) and the
# palettes, and opens the window. The programs stay in the build tree: build/default/programs/vorlund,
# build/default/cli/vorlund-cli, and the palettes in build/default/palettes/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A preset cannot name the machine's core count, and Ninja alone would start two jobs more than it has.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# The tests' libraries are test.sh's to install; without them the tests are left out of this build.
tests=OFF
[[ -f /usr/include/gtest/gtest.h && -f /usr/include/gmock/gmock.h ]] && tests=ON
cmake --preset default -DVORLUND_TESTS=$tests >/dev/null
cmake --build --preset default --target vorlund vorlund-cli vorlund_shipped_palettes
echo "Built build/default/programs/vorlund and build/default/cli/vorlund-cli (try: build/default/cli/vorlund-cli --help)"
exec ./build/default/programs/vorlund

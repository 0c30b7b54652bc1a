#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a
# fixed time, starting from its seed corpus in fuzz/corpus/ (new inputs go to a scratch folder; the corpus
# in the tree stays as it is). Any crash, sanitizer report or leak fails.
#   scripts/fuzz.sh [SECONDS]      each target for SECONDS (default 20, what CI runs)
#   scripts/fuzz.sh 3600           an hour each, for a deeper look
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: SECONDS must be a whole number above 0, not \"$seconds\"" >&2; exit 2; }

cmake --preset fuzz -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build build/fuzz --target vorlund_fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in shard_reader palette_reader; do
  corpus="fuzz/corpus/${target%_reader}"
  mkdir -p "$scratch/$target"
  echo "== $target: ${seconds}s from $(ls "$corpus" | wc -l) seeds =="
  (cd "$scratch" && "$OLDPWD/build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 "$scratch/$target" "$OLDPWD/$corpus") || status=1
done
exit $status

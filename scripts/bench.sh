#!/usr/bin/env bash
# Installs what is missing, builds the release preset and measures every figure against its baseline in
# the same run, then prints the table of ratios and goals. Results: build/release/bench-results/.
#   --tail [N]  instead checks the lab engine's Gaussian tail on N normals (default 1e10); not part of CI.
#   --huge-point  instead measures the peak heap of one 10^10-bit sweep point at 3 dB (minutes); not in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
# The row the whole run leaves out.
huge_point='BM_SweepMemory/bits:10000000000$'
if [ "${1:-}" = "--huge-point" ]; then
  bash scripts/setup.sh --test
  cmake --preset release >/dev/null
  cmake --build --preset release --target vorlund_labengine_bench
  exec build/release/bench/vorlund_labengine_bench --benchmark_filter="$huge_point"
fi
if [ "${1:-}" = "--tail" ]; then
  bash scripts/setup.sh --test
  cmake --preset release >/dev/null
  cmake --build --preset release --target vorlund_lab_tail
  exec build/release/bench/vorlund_lab_tail --samples "${2:-1e10}"
fi
bash scripts/setup.sh --test
# A preset cannot name the machine's core count, and Ninja alone would start two jobs more than it has.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release

out=build/release/bench-results
mkdir -p "$out"
rm -f "$out"/*.json
export QT_QPA_PLATFORM=offscreen

# Repetitions in a shuffled order, so a figure and its baseline share the machine's ups and downs; the
# report takes medians.
echo "== micro-benchmarks =="
build/release/bench/vorlund_bench --benchmark_repetitions=40 --benchmark_min_time=0.05 \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
  --benchmark_out="$out/micro.json" --benchmark_out_format=json

echo "== channel lab engine =="
build/release/bench/vorlund_labengine_bench --benchmark_filter="-$huge_point" \
  --benchmark_repetitions=15 --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
  --benchmark_out="$out/labengine.json" --benchmark_out_format=json

echo "== lab window update =="
build/release/bench/vorlund_lab_bench --benchmark_repetitions=20 --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
  --benchmark_out="$out/lab.json" --benchmark_out_format=json

echo "== start-up and memory =="
process_json=()
if python3 bench/process_bench.py --program build/release/app/vorlund_measured --bare build/release/bench/bare_window \
  --rounds 20 --clicks 100 --out "$out/process.json"; then
  process_json=("$out/process.json")
fi

python3 bench/report.py --lab "$out/lab.json" --labengine "$out/labengine.json" "$out/micro.json" "${process_json[@]}" | tee "$out/report.txt"

/*
 * Replays a table of recorded sweep counts and demands exact equality. The rows of each target are
 * gathered into one sweep over their SNRs and variants, which runs on one, two and three threads,
 * and each row is then looked up in the result by SNR and variant. Because the same rows are
 * checked for every thread count, a result that depends on scheduling fails as surely as a change
 * in the arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "labengine/sweep/sweep.h"

namespace vorlund::lab {
namespace {

// One point of a small sweep as the engine counted it when this table was recorded. Integer targets must
// keep these counts bit for bit: stored results and the shards of a running sweep rely on them.
struct GoldenPoint {
  const char* target;
  const char* variant;
  double snr_db;
  // Bits simulated until the point stopped, always whole chunks except when the short last one is
  // included.
  std::uint64_t bits;
  std::uint64_t bit_errors;
  std::uint64_t events;  // histogram total
  std::uint64_t chunks;
  PointEnd end;
};

// How a row ended: the kTarget rows have at least 60 bit errors, the kLimit rows have fewer after
// all 20,500 bits.
constexpr PointEnd kTarget = PointEnd::kErrorTarget;
constexpr PointEnd kLimit = PointEnd::kBitLimit;

// Seed 2024, 60 errors or 20,500 bits in chunks of 1,000 (the last one short).
const GoldenPoint kGolden[] = {
    {"dicode", "viterbi+precoder", 6.0, 1000, 156, 76, 1, kTarget},
    {"dicode", "viterbi-noprecoder", 6.0, 1000, 133, 72, 1, kTarget},
    {"dicode", "threshold+precoder", 6.0, 1000, 237, 133, 1, kTarget},
    {"dicode", "threshold-noprecoder", 6.0, 1000, 224, 101, 1, kTarget},
    {"dicode", "viterbi+precoder", 10.0, 2000, 92, 52, 2, kTarget},
    {"dicode", "viterbi-noprecoder", 10.0, 2000, 65, 39, 2, kTarget},
    {"dicode", "threshold+precoder", 10.0, 1000, 82, 69, 1, kTarget},
    {"dicode", "threshold-noprecoder", 10.0, 1000, 93, 43, 1, kTarget},
    {"dicode", "viterbi+precoder", 13.0, 20500, 56, 34, 21, kLimit},
    {"dicode", "viterbi-noprecoder", 13.0, 20000, 62, 29, 20, kTarget},
    {"dicode", "threshold+precoder", 13.0, 3000, 70, 66, 3, kTarget},
    {"dicode", "threshold-noprecoder", 13.0, 3000, 73, 38, 3, kTarget},
    {"PR4", "viterbi+precoder", 6.0, 1000, 148, 69, 1, kTarget},
    {"PR4", "viterbi-noprecoder", 6.0, 1000, 137, 64, 1, kTarget},
    {"PR4", "threshold+precoder", 6.0, 1000, 234, 108, 1, kTarget},
    {"PR4", "threshold-noprecoder", 6.0, 1000, 243, 75, 1, kTarget},
    {"PR4", "viterbi+precoder", 10.0, 2000, 64, 43, 2, kTarget},
    {"PR4", "viterbi-noprecoder", 10.0, 2000, 63, 35, 2, kTarget},
    {"PR4", "threshold+precoder", 10.0, 1000, 85, 61, 1, kTarget},
    {"PR4", "threshold-noprecoder", 10.0, 1000, 105, 36, 1, kTarget},
    {"PR4", "viterbi+precoder", 13.0, 18000, 60, 45, 18, kTarget},
    {"PR4", "viterbi-noprecoder", 13.0, 20500, 52, 31, 21, kLimit},
    {"PR4", "threshold+precoder", 13.0, 3000, 72, 67, 3, kTarget},
    {"PR4", "threshold-noprecoder", 13.0, 3000, 65, 36, 3, kTarget},
    {"EPR4", "viterbi+precoder", 6.0, 1000, 102, 25, 1, kTarget},
    {"EPR4", "viterbi-noprecoder", 6.0, 1000, 82, 22, 1, kTarget},
    {"EPR4", "viterbi+precoder", 9.0, 4000, 76, 20, 4, kTarget},
    {"EPR4", "viterbi-noprecoder", 9.0, 5000, 64, 28, 5, kTarget},
    {"EPR4", "viterbi+precoder", 12.0, 20500, 4, 2, 21, kLimit},
    {"EPR4", "viterbi-noprecoder", 12.0, 20500, 0, 0, 21, kLimit},
    {"E2PR4", "viterbi+precoder", 4.0, 1000, 96, 14, 1, kTarget},
    {"E2PR4", "viterbi-noprecoder", 4.0, 1000, 60, 19, 1, kTarget},
    {"E2PR4", "viterbi+precoder", 7.0, 6000, 66, 11, 6, kTarget},
    {"E2PR4", "viterbi-noprecoder", 7.0, 20000, 61, 22, 20, kTarget},
    {"E2PR4", "viterbi+precoder", 9.0, 20500, 0, 0, 21, kLimit},
    {"E2PR4", "viterbi-noprecoder", 9.0, 20500, 3, 1, 21, kLimit},
};

// Each target's rows as one sweep over their SNRs and variants, so the sweep's own ordering is used too.
TEST(GoldenSweepTest, IntegerTargetsKeepTheirRecordedCounts) {
  // Distinct target names in table order. The comparison is by text, since one side is a
  // std::string, so it does not depend on where the literals are stored.
  std::vector<std::string> targets;
  for (const GoldenPoint& row : kGolden)
    if (std::find(targets.begin(), targets.end(), row.target) == targets.end()) targets.push_back(row.target);
  for (const std::string& name : targets) {
    SweepParameters parameters;
    parameters.target = ParseTarget(name);
    // Both lists are emptied first so that the sweep holds just the table's points; leftover
    // defaults would add points and break the size check below.
    parameters.snr_db.clear();
    parameters.variants.clear();
    for (const GoldenPoint& row : kGolden) {
      if (row.target != name) continue;
      const Variant variant = ParseVariant(row.variant);
      // Each SNR is added once although several variants share it: dicode's 12 rows give 3 SNRs
      // and 4 variants. Comparing doubles exactly is fine here because the repeated values come
      // from identical literals.
      if (std::find(parameters.snr_db.begin(), parameters.snr_db.end(), row.snr_db) ==
          parameters.snr_db.end())
        parameters.snr_db.push_back(row.snr_db);
      if (std::find(parameters.variants.begin(), parameters.variants.end(), variant) ==
          parameters.variants.end())
        parameters.variants.push_back(variant);
    }
    // These settings belong to the recorded counts, so changing any of them means recording the
    // table again. Errors are checked against the target by whole chunks, so a point can
    // overshoot: dicode with viterbi+precoder at 10 dB ends with 92 errors after 2 chunks.
    parameters.seed = 2024;
    parameters.min_errors = 60;
    // 20 full chunks and one of 500 bits, hence 21 chunks in the rows that reach the limit.
    parameters.max_bits = 20'500;
    parameters.chunk_bits = 1'000;
    for (const int threads : {1, 2, 3}) {
      SweepControl control;
      control.threads = threads;
      const SweepResult result = RunSweep(parameters, {}, control);
      // The sweep runs every SNR with every variant, so a target's rows must fill that grid; a new
      // row at a new SNR needs rows for the other variants too, or their points go unchecked.
      ASSERT_EQ(result.points.size(), parameters.snr_db.size() * parameters.variants.size()) << name;

      for (const GoldenPoint& row : kGolden) {
        if (row.target != name) continue;
        SCOPED_TRACE(name + " " + row.variant + " at " + std::to_string(row.snr_db) + " dB on " +
                     std::to_string(threads) + " threads");
        const Variant variant = ParseVariant(row.variant);
        // Looked up by value, so the order of the points in the result does not matter; the SNR
        // must come back exactly as it was given.
        const auto point = std::find_if(
            result.points.begin(), result.points.end(),
            [&](const PointResult& p) { return p.snr_db == row.snr_db && p.variant == variant; });
        // Stops the test here, as the checks below dereference the iterator.
        ASSERT_NE(point, result.points.end());
        EXPECT_EQ(point->bits, row.bits);
        EXPECT_EQ(point->bit_errors, row.bit_errors);
        // An event can hold several bit errors, so this catches a change in how errors are grouped
        // even when their total stays the same.
        EXPECT_EQ(point->histogram.events, row.events);
        EXPECT_EQ(point->chunks, row.chunks);
        EXPECT_EQ(point->end, row.end);
      }
    }
  }
}

}  // namespace
}  // namespace vorlund::lab

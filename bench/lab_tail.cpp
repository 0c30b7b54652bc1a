// Checks the engine's Gaussian noise far into the tail: counts of |z| beyond 3 to 6 sigma (each side and
// both) over many samples, against the normal distribution's fractions and their Clopper-Pearson intervals,
// and the mean and variance against their standard errors. Exit 0 when every figure is inside, 1 when one
// is outside, 2 on a usage error. Not part of CI: 10^10 samples take minutes on two cores.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "labengine/detect/theory.h"
#include "labengine/random/lane_stream.h"
#include "labengine/random/random.h"

namespace {

constexpr std::array<double, 4> kThresholds = {3.0, 4.0, 5.0, 6.0};
constexpr std::size_t kBlock = std::size_t{1} << 20;  // normals per stream block (a multiple of 32)
// The seed is fixed, so runs with the same N draw the same samples and reach the same counts
// however the blocks fall to threads; only the last digits of the floating-point sums can depend
// on that split.
constexpr std::uint64_t kSeed = 20261216;

// One thread's running totals over its blocks. Merge folds them together after the threads end:
// counts and sums add, the largest magnitude takes the maximum.
struct Tally {
  std::array<std::uint64_t, kThresholds.size()> above{};
  std::array<std::uint64_t, kThresholds.size()> below{};
  double sum = 0.0;
  double sum_squares = 0.0;
  float largest = 0.0f;

  void Merge(const Tally& other) {
    for (std::size_t t = 0; t < kThresholds.size(); ++t) {
      above[t] += other.above[t];
      below[t] += other.below[t];
    }
    sum += other.sum;
    sum_squares += other.sum_squares;
    largest = std::max(largest, other.largest);
  }
};

// Block b is chunk b of the noise stream of kSeed: the blocks a sweep's chunks draw.
Tally CountBlocks(std::atomic<std::uint64_t>& next, std::uint64_t blocks) {
  Tally tally;
  std::vector<float> z(kBlock);
  // The atomic post-increment hands each block index to exactly one thread, and faster threads
  // simply take more. Each thread stops at its first index past the end, so the counter finishes
  // above the block count.
  for (std::uint64_t b = next++; b < blocks; b = next++) {
    vorlund::lab::LaneStream stream(kSeed, b, vorlund::lab::kNoiseStream);
    stream.Normals(z);
    // Summing per block first adds small terms to a small sum, which loses less to rounding than
    // adding each one to a total near 1e10.
    double sum = 0.0;
    double sum_squares = 0.0;
    for (const float v : z) {
      sum += v;
      // Widening before the multiplication keeps the square exact: two 24-bit float significands
      // need at most 48 of a double's 53 bits.
      sum_squares += static_cast<double>(v) * v;
      tally.largest = std::max(tally.largest, std::abs(v));
    }
    tally.sum += sum;
    tally.sum_squares += sum_squares;
    for (std::size_t t = 0; t < kThresholds.size(); ++t) {
      // The values 3 to 6 are exact in float, so the strict comparisons below have no rounding at
      // the edge.
      const auto threshold = static_cast<float>(kThresholds[t]);
      tally.above[t] += static_cast<std::uint64_t>(
          std::count_if(z.begin(), z.end(), [&](float v) { return v > threshold; }));
      tally.below[t] += static_cast<std::uint64_t>(
          std::count_if(z.begin(), z.end(), [&](float v) { return v < -threshold; }));
    }
  }
  return tally;
}

int Usage(const char* message) {
  std::fprintf(stderr, "vorlund_lab_tail: %s (see --help)\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double samples = 1e10;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf(
          "usage: vorlund_lab_tail [--samples N]\n"
          "Draws N standard normals (default 1e10, rounded up to whole blocks of 2^20) from the lab "
          "engine's\n"
          "noise stream on every core and checks the fractions beyond 3, 4, 5 and 6 sigma on each side and "
          "on\n"
          "both against the normal distribution (99.9 %% Clopper-Pearson intervals), and the mean and "
          "variance\n"
          "(within 3.3 standard errors). Exit 0: all inside; 1: some outside; 2: usage error.\n");
      return 0;
    }
    // A trailing --samples with no value fails this test and is reported as an unknown argument.
    if (arg == "--samples" && i + 1 < argc) {
      char* end = nullptr;
      samples = std::strtod(argv[++i], &end);
      // Rejects text without a number, trailing characters and, through the negated comparison,
      // NaN. The upper limit keeps the sample count well inside 64 bits.
      if (end == argv[i] || *end != '\0' || !(samples >= 1.0) || samples > 1e15)
        return Usage("--samples takes a number from 1 to 1e15");
    } else {
      return Usage(("unknown argument " + std::string(arg)).c_str());
    }
  }

  // The default 1e10 / 2^20 is 9536.7, so 9537 blocks are drawn, 10,000,269,312 samples.
  const auto blocks = static_cast<std::uint64_t>(std::ceil(samples / static_cast<double>(kBlock)));
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::fprintf(stderr, "drawing %llu normals on %u threads\n",
               static_cast<unsigned long long>(blocks * kBlock), threads);
  std::atomic<std::uint64_t> next = 0;
  std::vector<Tally> tallies(threads);
  {
    // Each worker writes only its own slot of tallies. The jthread destructors join at the closing
    // brace, so the merge below reads finished results.
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
      workers.emplace_back([&, t] { tallies[t] = CountBlocks(next, blocks); });
  }
  Tally total;
  for (const Tally& t : tallies) total.Merge(t);

  const std::uint64_t n = blocks * kBlock;
  bool inside = true;
  std::printf("%llu standard normals, largest |z| %.4f\n", static_cast<unsigned long long>(n), total.largest);
  std::printf("%-10s %-6s %14s %14s %28s  %s\n", "beyond", "side", "count", "expected",
              "99.9% interval of count", "result");
  for (std::size_t t = 0; t < kThresholds.size(); ++t) {
    const double one_side = vorlund::lab::GaussianQ(kThresholds[t]);
    // The two tails are disjoint, so their counts add and the probability doubles. Beyond 6 sigma
    // one side expects only about 10 of 1e10 samples.
    const struct {
      const char* side;
      std::uint64_t count;
      double p;
    } rows[] = {{"above", total.above[t], one_side},
                {"below", total.below[t], one_side},
                {"both", total.above[t] + total.below[t], 2 * one_side}};
    for (const auto& row : rows) {
      // The interval is for the probability given the count, and is scaled by n only for printing.
      // With twelve rows at 99.9 %, even a perfect generator can land outside now and then, in at
      // most about 1.2 % of seeds.
      const vorlund::lab::Interval interval = vorlund::lab::ClopperPearson(row.count, n, 0.999);
      const bool ok = interval.lower <= row.p && row.p <= interval.upper;
      inside = inside && ok;
      std::printf("%-10.0f %-6s %14llu %14.1f %13.1f .. %12.1f  %s\n", kThresholds[t], row.side,
                  static_cast<unsigned long long>(row.count), row.p * static_cast<double>(n),
                  interval.lower * static_cast<double>(n), interval.upper * static_cast<double>(n),
                  ok ? "inside" : "OUTSIDE");
    }
  }
  const double mean = total.sum / static_cast<double>(n);
  const double variance = total.sum_squares / static_cast<double>(n) - mean * mean;
  const double mean_error = 1.0 / std::sqrt(static_cast<double>(n));
  // The square of a standard normal has variance 2, hence sqrt(2/n), about 1.4e-5 at the default
  // size. The 3.3 errors allowed below correspond to roughly 99.9 % two-sided.
  const double variance_error = std::sqrt(2.0 / static_cast<double>(n));
  const bool mean_ok = std::abs(mean) <= 3.3 * mean_error;
  const bool variance_ok = std::abs(variance - 1.0) <= 3.3 * variance_error;
  std::printf("mean      %+.3e (standard error %.1e)  %s\n", mean, mean_error,
              mean_ok ? "inside" : "OUTSIDE");
  std::printf("variance  %.9f (standard error %.1e)  %s\n", variance, variance_error,
              variance_ok ? "inside" : "OUTSIDE");
  inside = inside && mean_ok && variance_ok;
  return inside ? 0 : 1;
}

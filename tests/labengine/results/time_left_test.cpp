#include "labengine/results/time_left.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorlund::lab {
namespace {

constexpr std::uint64_t kMinErrors = 100;
constexpr std::uint64_t kPointChunks = 1000;

// A point of a made-up sweep: it reaches the error target after `need` chunks (or stops at the chunk
// limit), each costing chunk_seconds of one worker.
struct MadePoint {
  std::uint64_t need;
  double chunk_seconds;
};

// Its bit errors after `chunks` chunks: spread evenly, so a point needing more than 100 chunks sees none in
// its first ones. A need dividing 100 gives whole errors per chunk: the last chunk is not a rounding's.
std::uint64_t ErrorsAfter(const MadePoint& point, std::uint64_t chunks) {
  return kMinErrors * chunks / point.need;
}

struct Report {
  double seconds;
  SweepProgress progress;
};

// One worker running the points in the plan's order, as the pool prefers the earliest point, reporting after
// every chunk. The sweep's very first chunk costs first_chunk_seconds.
std::vector<Report> MadeSweep(const std::vector<MadePoint>& made, std::size_t snr_stride,
                              double first_chunk_seconds) {
  SweepProgress progress;
  progress.points_total = made.size();
  progress.stop = {.min_errors = kMinErrors, .min_events = 1, .most_chunks = kPointChunks};
  progress.snr_stride = snr_stride;
  progress.points.resize(made.size());
  std::vector<Report> reports;
  double now = 0.0;
  for (std::size_t i = 0; i < made.size(); ++i) {
    PointProgress& point = progress.points[i];
    const std::uint64_t chunks = std::min(made[i].need, kPointChunks);
    while (point.chunks < chunks) {
      const double seconds = now == 0.0 ? first_chunk_seconds : made[i].chunk_seconds;
      now += seconds;
      ++point.chunks;
      point.busy_seconds += seconds;
      point.bit_errors = point.events = ErrorsAfter(made[i], point.chunks);
      ++progress.chunks_done;
      if (point.chunks == chunks) {
        point.done = true;
        ++progress.points_done;
      }
      reports.push_back({now, progress});
    }
  }
  return reports;
}

TEST(TimeLeftTest, WithinAFactorTwoOfTheTruthFromATenthOn) {
  struct Case {
    const char* what;
    std::vector<MadePoint> points;
    std::size_t snr_stride = 1;
    double first_chunk_seconds = 0.0;  // 0: as the first point's others
  };
  const std::vector<Case> cases = {
      {"low-SNR points cheap per chunk but many, then dear ones needing few",
       {{50, 0.01}, {50, 0.01}, {50, 0.01}, {50, 0.01}, {5, 1.0}, {5, 1.0}, {5, 1.0}, {5, 1.0}}},
      {"points stopping at their error targets, each step up in SNR needing more",
       {{1, 0.1}, {1, 0.1}, {2, 0.1}, {4, 0.1}, {5, 0.1}, {10, 0.1}, {25, 0.1}, {50, 0.1}, {100, 0.1}}},
      {"the high points run to the chunk limit without an error for their first chunks",
       {{2, 0.1}, {10, 0.1}, {2000, 0.1}, {5000, 0.1}}},
      {"a slow first chunk",
       {{20, 0.1}, {20, 0.1}, {20, 0.1}, {20, 0.1}, {20, 0.1}, {20, 0.1}, {20, 0.1}, {20, 0.1}},
       1,
       1.0},
      {"two variants, one ten times dearer per chunk",
       {{2, 0.1}, {2, 0.01}, {4, 0.1}, {4, 0.01}, {8, 0.1}, {8, 0.01}, {16, 0.1}, {16, 0.01}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double first = c.first_chunk_seconds > 0.0 ? c.first_chunk_seconds : c.points.front().chunk_seconds;
    const std::vector<Report> reports = MadeSweep(c.points, c.snr_stride, first);
    const double total = reports.back().seconds;
    double now = 0.0;
    TimeLeft estimate([&now] { return now; });
    double shown = 0.0;
    for (const Report& report : reports) {
      now = report.seconds;
      const SweepEstimate seen = estimate.Update(report.progress);
      // A bar that runs back reads as lost work.
      EXPECT_GE(seen.fraction, shown) << now;
      EXPECT_LE(seen.fraction, 1.0);
      shown = seen.fraction;
      const double truth = total - now;
      if (now < 0.1 * total) continue;
      SCOPED_TRACE(now);
      if (truth == 0.0) {
        EXPECT_EQ(seen.seconds_left, 0.0);
        EXPECT_EQ(seen.fraction, 1.0);
        continue;
      }
      EXPECT_GE(seen.seconds_left, truth / 2);
      EXPECT_LE(seen.seconds_left, truth * 2);
    }
  }
}

TEST(TimeLeftTest, UnknownUntilAChunkIsSummed) {
  double now = 0.0;
  TimeLeft estimate([&now] { return now; });
  SweepProgress progress;
  progress.points_total = 2;
  progress.stop.most_chunks = 10;
  progress.points.resize(2);
  now = 5.0;
  const SweepEstimate seen = estimate.Update(progress);
  EXPECT_TRUE(std::isnan(seen.seconds_left));
  EXPECT_EQ(seen.fraction, 0.0);
}

}  // namespace
}  // namespace vorlund::lab

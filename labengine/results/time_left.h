#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "labengine/sweep/sweep.h"

namespace vorlund::lab {

// How far a sweep has come and how long it still needs, as the window's bar and the CLI's bar show them.
struct SweepEstimate {
  double fraction = 0.0;      // of the work, in [0, 1]
  double seconds_left = 0.0;  // NaN until the first chunk is summed
};

// The estimate of one sweep, fed its progress reports in order. Each unfinished point's chunks still to run
// are projected from its error and event rates against the targets (a point without errors yet from what
// its zero count bounds, one not started from the points below it in SNR), and priced at the point's own
// worker time per chunk, measured after the first chunks it was seen with so that a slow start does not
// weigh on it. Worker time turns into wall time at the rate the workers have been summing since the first
// report. The fraction never goes back: when more work turns up it stays until the work done catches up.
class TimeLeft {
 public:
  using Clock = std::function<double()>;  // seconds from any fixed moment

  TimeLeft();  // the steady clock, the sweep starting now
  explicit TimeLeft(Clock clock);

  SweepEstimate Update(const SweepProgress& progress);

 private:
  struct Seen {
    std::uint64_t chunks = 0;
    double busy_seconds = 0.0;
  };
  struct Rate {
    double seconds = 0.0;
    double busy_seconds = 0.0;
  };

  Clock clock_;
  double started_;
  std::optional<Rate> first_rate_;               // time and worker time at the first report with some
  std::vector<std::optional<Seen>> first_seen_;  // per point, at the first report with its chunks
  double shown_fraction_ = 0.0;
};

}  // namespace vorlund::lab

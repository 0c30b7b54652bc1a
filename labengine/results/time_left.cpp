#include "labengine/results/time_left.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace vorlund::lab {

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The chunks a started, unfinished point is projected to need in all.
double StartedNeed(const SweepProgress& progress, const PointProgress& point) {
  return progress.stop.ProjectedChunks(point.chunks, point.bit_errors, point.events);
}

}  // namespace

TimeLeft::TimeLeft() : TimeLeft(SteadySeconds) {}

TimeLeft::TimeLeft(Clock clock) : clock_(std::move(clock)), started_(clock_()) {}

SweepEstimate TimeLeft::Update(const SweepProgress& progress) {
  const double now = clock_();
  const std::vector<PointProgress>& points = progress.points;
  const std::size_t count = points.size();
  first_seen_.resize(count);
  if (count == 0 || progress.points_done == count) return {1.0, 0.0};

  double busy_done = 0.0;
  std::uint64_t chunks_done = 0;
  for (std::size_t i = 0; i < count; ++i) {
    busy_done += points[i].busy_seconds;
    chunks_done += points[i].chunks;
    if (points[i].chunks > 0 && !first_seen_[i])
      first_seen_[i] = Seen{points[i].chunks, points[i].busy_seconds};
  }
  const double mean_cost = chunks_done > 0 ? busy_done / static_cast<double>(chunks_done) : 0.0;

  // In the plan's order, so a point not started can lean on the points below it in SNR.
  const auto most = static_cast<double>(progress.stop.most_chunks);
  const std::size_t stride = std::max<std::size_t>(progress.snr_stride, 1);
  std::vector<double> need(count), cost(count);
  double busy_left = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const PointProgress& point = points[i];
    const auto chunks = static_cast<double>(point.chunks);
    const std::optional<Seen>& first = first_seen_[i];
    if (first && point.chunks > first->chunks)
      cost[i] =
          (point.busy_seconds - first->busy_seconds) / static_cast<double>(point.chunks - first->chunks);
    else if (point.chunks > 0)
      cost[i] = point.busy_seconds / chunks;
    else
      cost[i] = i >= stride ? cost[i - stride] : mean_cost;

    if (point.done) {
      need[i] = chunks;
      continue;
    }
    // Each step up in SNR is taken to need as many times more chunks as the last step did.
    double extrapolated = 1.0;
    if (i >= stride) {
      const double below = need[i - stride];
      const double growth =
          i >= 2 * stride && need[i - 2 * stride] > 0.0 ? below / need[i - 2 * stride] : 1.0;
      extrapolated = below * std::max(growth, 1.0);
    }
    if (point.chunks == 0)
      need[i] = extrapolated;
    else if (point.bit_errors == 0 || point.events == 0)
      need[i] = std::max(StartedNeed(progress, point), extrapolated);
    else
      need[i] = StartedNeed(progress, point);
    need[i] = std::clamp(need[i], std::min(chunks + 1.0, most), most);
    busy_left += std::max(need[i] - chunks, 0.0) * cost[i];
  }

  SweepEstimate estimate;
  // Held where it was when more work turns up, until the work done catches up: a bar that runs back reads
  // as lost work.
  const double fraction = busy_done + busy_left > 0.0 ? busy_done / (busy_done + busy_left) : 0.0;
  shown_fraction_ = std::max(shown_fraction_, fraction);
  estimate.fraction = shown_fraction_;
  if (busy_done <= 0.0) {
    estimate.seconds_left = std::numeric_limits<double>::quiet_NaN();
    return estimate;
  }
  // Worker seconds per wall second since the first report with any: the threads' share of the machine.
  double busy_per_second = 0.0;
  if (!first_rate_) first_rate_ = Rate{now, busy_done};
  if (now > first_rate_->seconds && busy_done > first_rate_->busy_seconds)
    busy_per_second = (busy_done - first_rate_->busy_seconds) / (now - first_rate_->seconds);
  else if (now > started_)
    busy_per_second = busy_done / (now - started_);
  estimate.seconds_left =
      busy_per_second > 0.0 ? busy_left / busy_per_second : std::numeric_limits<double>::quiet_NaN();
  return estimate;
}

}  // namespace vorlund::lab

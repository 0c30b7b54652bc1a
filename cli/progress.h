#pragma once

#include <cstddef>
#include <stop_token>
#include <string>

#include "labengine/results/time_left.h"
#include "labengine/sweep/sweep.h"

// Progress of a sweep on standard error: a bar with the time left when standard error is a terminal (not a
// dumb one), a line per finished point otherwise, nothing when quiet. The bar is redrawn in place within the
// terminal's width, read at each redraw so a resized window is followed.
class SweepReport {
 public:
  // `stop` is the sweep's own: once it is requested, counts no longer mean progress.
  SweepReport(bool quiet, std::size_t points, std::stop_token stop);
  void Progress(const vorlund::lab::SweepProgress& progress);
  void PointDone(const vorlund::lab::PointResult& point);
  // Ends the bar's line; a stopped sweep's bar says so, at the progress it had reached.
  void Finish();

 private:
  void Draw(const std::string& state);

  enum class Mode { kQuiet, kBar, kLines };
  Mode mode_;
  std::size_t done_ = 0;
  std::stop_token stop_;
  vorlund::lab::SweepProgress shown_;  // what the bar shows; its points_total also counts the lines
  vorlund::lab::TimeLeft timeLeft_;    // the sweep starts as the report is made
  vorlund::lab::SweepEstimate estimate_;
  bool barShown_ = false;
};

// "1h02m", "3m05s", "12s", "over 99h"; "?" for an unknown (NaN) or negative time.
std::string DurationText(double seconds);

#pragma once

#include <cstddef>
#include <string>

#include "labengine/sweep.h"

// Progress of a sweep on standard error: a bar with the time left when standard error is a terminal, a
// line per finished point otherwise, nothing when quiet.
class SweepReport {
 public:
  SweepReport(bool quiet, std::size_t points);
  void Progress(const vorlund::lab::SweepProgress& progress);
  void PointDone(const vorlund::lab::PointResult& point);
  // Ends the bar's line.
  void Finish();

 private:
  enum class Mode { kQuiet, kBar, kLines };
  Mode mode_;
  std::size_t points_;
  std::size_t done_ = 0;
  bool barShown_ = false;
};

// "1h02m", "3m05s", "12s"; "?" for an unknown (NaN) or negative time.
std::string DurationText(double seconds);

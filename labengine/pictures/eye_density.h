#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/pictures/eye_fold.h"

namespace vorlund::lab {

// Hit counts of many readback traces laid over one another: the persistence picture of an eye diagram.
// Columns sample each trace evenly from its first point to its last; row 0 holds the highest values.
// Values between points are interpolated linearly; values beyond [bottom, top] land in the edge rows.
// add() is the plain fold, the reference the folder's SIMD fold must match cell for cell.
class EyeDensity {
 public:
  EyeDensity(int columns, int rows, double top, double bottom);

  // `values` holds traces of points_per_trace points one after another.
  void add(std::span<const double> values, int points_per_trace);
  // The folder's traces at `sigma`, each adding the hits `add` would give it.
  void fold(const EyeFolder& traces, double sigma);
  void clear();

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  double top() const { return top_; }
  double bottom() const { return bottom_; }
  std::uint32_t hits(int column, int row) const {
    return hits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                 static_cast<std::size_t>(column)];
  }
  std::uint32_t maxHits() const;
  std::size_t traces() const { return traces_; }

 private:
  void prepare(int points_per_trace);

  int columns_;
  int rows_;
  double top_;
  double bottom_;
  std::size_t traces_ = 0;
  std::vector<std::uint32_t> hits_;
  // Per column: the trace point at its left and the weight of the point to its right.
  std::vector<int> column_point_;
  std::vector<double> column_weight_;
  int prepared_points_ = 0;
};

// The values a picture of a noisy waveform spans (an eye's grid, the readback's axis): the noiseless
// waveform's extremes (sinc overshoot included) with three sigma of noise beyond them, widened to whole half
// units so a small SNR step does not move the axis.
struct ValueRange {
  double top = 1.0;
  double bottom = -1.0;
  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};
ValueRange WaveRangeFor(double clean_low, double clean_high, double sigma);

}  // namespace vorlund::lab

/*
 * Accumulates waveform traces into a row-major grid of hit counts by two paths: add() interpolates
 * and bins the values itself, while fold() hands the grid's geometry and storage to an EyeFolder.
 * Both first call prepare(), which caches where each column falls within a trace, and both keep
 * adding to the same counts until clear().
 */
#include "labengine/pictures/eye_density.h"

#include <algorithm>
#include <cmath>

#include "labengine/errors.h"

namespace vorlund::lab {

EyeDensity::EyeDensity(int columns, int rows, double top, double bottom)
    : columns_(columns), rows_(rows), top_(top), bottom_(bottom) {
  if (columns < 2 || rows < 2 || !(top > bottom))
    throw InputError("an eye grid needs two columns, two rows and top above bottom");
  hits_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0u);
}

void EyeDensity::clear() {
  std::fill(hits_.begin(), hits_.end(), 0u);
  traces_ = 0;
}

// The column map depends only on the trace length and the fixed column count, so it is rebuilt
// only when the length changes.
void EyeDensity::prepare(int points_per_trace) {
  if (prepared_points_ == points_per_trace) return;
  const int segments = points_per_trace - 1;
  column_point_.resize(static_cast<std::size_t>(columns_));
  column_weight_.resize(static_cast<std::size_t>(columns_));
  for (int c = 0; c < columns_; ++c) {
    const double position = static_cast<double>(c) * segments / (columns_ - 1);
    // The last column sits exactly on the last point; the cap gives it the segment before, at
    // weight 1, so that add() can read p + 1 inside the trace. With 4 points and 5 columns, column
    // 4 is at 3.0: left 2, weight 1.
    const int left = std::min(static_cast<int>(position), segments - 1);
    column_point_[static_cast<std::size_t>(c)] = left;
    column_weight_[static_cast<std::size_t>(c)] = position - left;
  }
  prepared_points_ = points_per_trace;
}

void EyeDensity::add(std::span<const double> values, int points_per_trace) {
  if (points_per_trace < 2) throw InputError("an eye trace needs two points");
  prepare(points_per_trace);
  const double rows_per_unit = rows_ / (top_ - bottom_);
  const double last_row = rows_ - 1;
  const auto width = static_cast<std::size_t>(columns_);
  // The division drops an incomplete trace at the end.
  const std::size_t count = values.size() / static_cast<std::size_t>(points_per_trace);
  const double* trace = values.data();
  for (std::size_t t = 0; t < count; ++t, trace += points_per_trace) {
    std::uint32_t* cell = hits_.data();
    for (std::size_t c = 0; c < width; ++c, ++cell) {
      const int p = column_point_[c];
      const double value = trace[p] + column_weight_[c] * (trace[p + 1] - trace[p]);
      // NaN never reaches here from the engine; clamp keeps a wild value inside the grid.
      const double row = std::clamp((top_ - value) * rows_per_unit, 0.0, last_row);
      ++cell[static_cast<std::size_t>(row) * width];
    }
  }
  traces_ += count;
}

void EyeDensity::fold(const EyeFolder& traces, double sigma) {
  prepare(traces.points_per_trace());
  const EyeGrid grid{rows_, top_, rows_ / (top_ - bottom_), column_point_, column_weight_};
  traces.Fold(sigma, grid, hits_);
  // Counted after Fold, so a sigma or grid that it refuses leaves the total unchanged.
  traces_ += traces.traces();
}

std::uint32_t EyeDensity::maxHits() const {
  return *std::max_element(hits_.begin(), hits_.end());
}

ValueRange WaveRangeFor(double clean_low, double clean_high, double sigma) {
  // Extremes 1 and -1 at sigma 0.1 reach 1.3 and -1.3, which round outwards to 1.5 and -1.5.
  const double reach = 3.0 * sigma;
  return {std::ceil((clean_high + reach) * 2.0) / 2.0, std::floor((clean_low - reach) * 2.0) / 2.0};
}

}  // namespace vorlund::lab

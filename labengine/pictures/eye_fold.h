#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/pictures/pictures.h"

namespace vorlund::lab {

// A grid of hit counts, rows x columns, row-major. Column c samples each trace at point column_point[c] plus
// column_weight[c] of the way to the next point; a value v lands in row trunc(clamp((top - v) *
// rows_per_unit, 0, rows - 1)), so row 0 holds the highest values.
struct EyeGrid {
  int rows = 0;
  double top = 0.0;
  double rows_per_unit = 0.0;
  std::span<const int> column_point;
  std::span<const double> column_weight;
};

// An eye's traces ready to be folded into hit counts at any sigma: the work of one SNR step in the lab. The
// waveform is kept grouped by the phase of each point within its bit, so the same point of neighbouring
// traces lies side by side and a whole SIMD vector of traces folds at once. Each trace adds exactly the hits
// that folding MakeEyeDiagram's traces at the same sigma value by value would add.
class EyeFolder {
 public:
  EyeFolder() = default;
  // InputError for a span that is not even and at least 2, or a waveform of no more bits than its span.
  explicit EyeFolder(const EyeWave& wave, int span_bits = 2);

  int points_per_trace() const { return span_bits_ * points_per_bit_ + 1; }
  std::size_t traces() const { return bits_ - static_cast<std::size_t>(span_bits_); }

  // Adds every trace, its points clean + sigma * unit noise, once to `hits`. InputError for a sigma that is
  // negative or not finite, a grid whose columns reach past a trace, or `hits` smaller than the grid.
  void Fold(double sigma, const EyeGrid& grid, std::span<std::uint32_t> hits) const;

 private:
  int points_per_bit_ = 1;
  int span_bits_ = 2;
  std::size_t bits_ = 2;
  std::vector<double> clean_;  // [phase * bits + bit]: point bit * points_per_bit + phase of the waveform
  std::vector<double> unit_noise_;
};

}  // namespace vorlund::lab

#include "labengine/pictures/eye_fold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "labengine/errors.h"

#ifndef VORLUND_LABENGINE_FOLD_PLAN
#define VORLUND_LABENGINE_FOLD_PLAN
namespace vorlund::lab {

// Traces folded per pass: their stretch of waveform at one sigma stays in the first-level cache while every
// column reads it.
inline constexpr std::size_t kFoldBlock = 256;
inline constexpr std::size_t kCountCopies = 4;

struct FoldPlan {
  double sigma = 0.0;
  double top = 0.0;
  double rows_per_unit = 0.0;
  int rows = 0;
  int columns = 0;
  const int* column_point = nullptr;
  const double* column_weight = nullptr;
  std::size_t points_per_bit = 0;
  std::size_t span_bits = 0;
  std::size_t bits = 0;  // the length of each phase's row
  std::size_t traces = 0;
  const double* clean = nullptr;
  const double* unit_noise = nullptr;
  std::uint32_t* hits = nullptr;
};

}  // namespace vorlund::lab
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "labengine/pictures/eye_fold.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The lanes are neighbouring traces. Each value is computed with the operations, in the order, of the plain
// fold (point = clean + sigma * noise, then linear interpolation, then the row), so each hit is the same.
void FoldEye(const FoldPlan& p) {
  using D = hn::ScalableTag<double>;
  using DI32 = hn::Rebind<int32_t, D>;
  const D d;
  const DI32 di32;
  const size_t n = hn::Lanes(d);
  const size_t block = (kFoldBlock + n - 1) / n * n;
  // Room for whole vectors past the last trace of a block: their lanes are computed and never counted.
  const size_t stride = block + p.span_bits + n;
  std::vector<double> values(p.points_per_bit * stride, 0.0);  // [phase * stride + bit - first bit]
  std::vector<int32_t> cells(block);
  // Counted column by column, so one column's counts are a few neighbouring cache lines, in four copies taken
  // in turn, so that neighbouring traces landing in the same cell do not wait for each other's increment.
  const size_t grid_cells = static_cast<size_t>(p.rows) * static_cast<size_t>(p.columns);
  std::vector<uint32_t> column_hits(kCountCopies * grid_cells, 0);

  const auto sigma = hn::Set(d, p.sigma);
  const auto top = hn::Set(d, p.top);
  const auto rows_per_unit = hn::Set(d, p.rows_per_unit);
  const auto zero = hn::Zero(d);
  const auto last_row = hn::Set(d, static_cast<double>(p.rows - 1));
  const auto first_row_index = hn::Zero(di32);
  const auto last_row_index = hn::Set(di32, p.rows - 1);

  for (size_t first = 0; first < p.traces; first += block) {
    const size_t count = std::min(block, p.traces - first);
    const size_t bits = count + p.span_bits;
    for (size_t phase = 0; phase < p.points_per_bit; ++phase) {
      const double* clean = p.clean + phase * p.bits + first;
      const double* noise = p.unit_noise + phase * p.bits + first;
      double* out = values.data() + phase * stride;
      size_t i = 0;
      for (; i + n <= bits; i += n)
        hn::StoreU(hn::Add(hn::LoadU(d, clean + i), hn::Mul(sigma, hn::LoadU(d, noise + i))), d, out + i);
      for (; i < bits; ++i) out[i] = clean[i] + p.sigma * noise[i];
    }
    for (int c = 0; c < p.columns; ++c) {
      const auto point = static_cast<size_t>(p.column_point[c]);
      const double* left = values.data() + (point % p.points_per_bit) * stride + point / p.points_per_bit;
      const double* right =
          values.data() + ((point + 1) % p.points_per_bit) * stride + (point + 1) / p.points_per_bit;
      const auto weight = hn::Set(d, p.column_weight[c]);
      const auto column_first_cell = hn::Set(di32, c * p.rows);
      for (size_t i = 0; i < count; i += n) {
        const auto l = hn::LoadU(d, left + i);
        const auto value = hn::Add(l, hn::Mul(weight, hn::Sub(hn::LoadU(d, right + i), l)));
        const auto row = hn::Min(hn::Max(hn::Mul(hn::Sub(top, value), rows_per_unit), zero), last_row);
        // The integer clamp keeps even a NaN, which no finite waveform gives, inside the grid.
        const auto row_index = hn::Min(hn::Max(hn::DemoteTo(di32, row), first_row_index), last_row_index);
        hn::StoreU(hn::Add(row_index, column_first_cell), di32, cells.data() + i);
      }
      size_t i = 0;
      for (; i + kCountCopies <= count; i += kCountCopies)
        for (size_t copy = 0; copy < kCountCopies; ++copy)
          ++column_hits[copy * grid_cells + static_cast<size_t>(cells[i + copy])];
      for (; i < count; ++i) ++column_hits[static_cast<size_t>(cells[i])];
    }
  }
  for (size_t c = 0; c < static_cast<size_t>(p.columns); ++c)
    for (size_t row = 0; row < static_cast<size_t>(p.rows); ++row)
      for (size_t copy = 0; copy < kCountCopies; ++copy)
        p.hits[row * static_cast<size_t>(p.columns) + c] +=
            column_hits[copy * grid_cells + c * static_cast<size_t>(p.rows) + row];
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab {

HWY_EXPORT(FoldEye);

EyeFolder::EyeFolder(const EyeWave& wave, int span_bits)
    : points_per_bit_(wave.points_per_bit), span_bits_(span_bits) {
  if (span_bits < 2 || span_bits % 2 != 0)
    throw InputError("an eye diagram spans an even number of bits, at least 2");
  if (wave.points_per_bit < 1) throw InputError("an eye diagram needs at least one point per bit");
  if (wave.unit_noise.size() != wave.clean.size())
    throw InputError("an eye's noise and waveform differ in length");
  const auto per_bit = static_cast<std::size_t>(wave.points_per_bit);
  bits_ = wave.clean.size() / per_bit;
  if (bits_ <= static_cast<std::size_t>(span_bits))
    throw InputError("an eye diagram needs more bits than its span");
  clean_.resize(bits_ * per_bit);
  unit_noise_.resize(bits_ * per_bit);
  for (std::size_t bit = 0; bit < bits_; ++bit)
    for (std::size_t phase = 0; phase < per_bit; ++phase) {
      clean_[phase * bits_ + bit] = wave.clean[bit * per_bit + phase];
      unit_noise_[phase * bits_ + bit] = wave.unit_noise[bit * per_bit + phase];
    }
}

void EyeFolder::Fold(double sigma, const EyeGrid& grid, std::span<std::uint32_t> hits) const {
  if (!(sigma >= 0.0) || std::isinf(sigma))
    throw InputError("an eye's noise sigma must be finite, not negative");
  if (grid.rows < 1 || !std::isfinite(grid.top) || !std::isfinite(grid.rows_per_unit))
    throw InputError("an eye grid needs rows and a finite scale");
  if (grid.column_point.size() != grid.column_weight.size())
    throw InputError("an eye grid needs a weight for each column");
  for (const int point : grid.column_point)
    if (point < 0 || point + 1 >= points_per_trace())
      throw InputError("an eye grid's column lies outside the trace");
  const std::size_t cells = static_cast<std::size_t>(grid.rows) * grid.column_point.size();
  if (cells > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw InputError("an eye grid has too many cells");
  if (hits.size() < cells) throw InputError("an eye grid's hit counts are fewer than its cells");
  if (clean_.empty() || grid.column_point.empty()) return;

  FoldPlan p;
  p.sigma = sigma;
  p.top = grid.top;
  p.rows_per_unit = grid.rows_per_unit;
  p.rows = grid.rows;
  p.columns = static_cast<int>(grid.column_point.size());
  p.column_point = grid.column_point.data();
  p.column_weight = grid.column_weight.data();
  p.points_per_bit = static_cast<std::size_t>(points_per_bit_);
  p.span_bits = static_cast<std::size_t>(span_bits_);
  p.bits = bits_;
  p.traces = traces();
  p.clean = clean_.data();
  p.unit_noise = unit_noise_.data();
  p.hits = hits.data();
  HWY_DYNAMIC_DISPATCH(FoldEye)(p);
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE

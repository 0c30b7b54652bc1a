/*
 * Checks that the fast eye folder counts the same hits as a plain loop over the engine's eye
 * diagram. A wave keeps its clean signal and its unit noise apart, so one EyeFolder can fold it at
 * any valid sigma into a caller's grid, where each trace adds one hit to each column. Grid
 * supplies the column positions, the counts and a guard band behind them, so that a write past the
 * end is seen. The parameterized tests repeat their cases on the instruction set targets, since
 * the cells must not depend on which one does the folding.
 */
#include "labengine/pictures/eye_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "labengine/chain/ideal_chain.h"
#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/pictures/pictures.h"
#include "tests/labengine/every_target.h"

namespace vorlund::lab {
namespace {

// A hit landing in the band changes this pattern, which a band of zeros would also show, but a
// stray clearing of cells shows only against a nonzero value.
constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
constexpr std::size_t kGuardCells = 64;

// A grid and its hit counts followed by a guard band of known values that no fold may touch.
struct Grid {
  // Needs at least two columns and two points per trace, because the positions divide by columns -
  // 1 and a column needs a point on either side.
  Grid(int columns, int rows, double top, double bottom, int points_per_trace)
      : rows(rows), top(top), rows_per_unit(rows / (top - bottom)) {
    // Columns evenly from the first point to the last; the last column is its left point's far end.
    for (int c = 0; c < columns; ++c) {
      // With 5 columns over 3 points, column 3 is at 3 * 2 / 4 = 1.5, giving point 1 and weight
      // 0.5. Column 4 is at 2.0, where the minimum holds the point at 1 and the weight becomes 1,
      // so that point + 1 stays inside the trace.
      const double position = static_cast<double>(c) * (points_per_trace - 1) / (columns - 1);
      const int point = std::min(static_cast<int>(position), points_per_trace - 2);
      point_of.push_back(point);
      weight.push_back(position - point);
    }
    // The whole buffer gets the guard value first, then the part in front of the band is zeroed
    // for counting.
    cells.assign(static_cast<std::size_t>(columns * rows) + kGuardCells, kGuard);
    std::fill(cells.begin(), cells.end() - kGuardCells, 0u);
  }
  EyeGrid eye() const { return {rows, top, rows_per_unit, point_of, weight}; }
  // A view of the counts that stops short of the band, so a fold which respects its span cannot
  // reach the guard cells.
  std::span<std::uint32_t> hits() { return {cells.data(), cells.size() - kGuardCells}; }
  std::uint32_t at(int column, int row) const {
    // Cells lie row by row from the top: with 3 columns, column 1 of row 2 is cell 2 * 3 + 1 = 7.
    return cells[static_cast<std::size_t>(row) * point_of.size() + static_cast<std::size_t>(column)];
  }
  bool guardIntact() const {
    return std::all_of(cells.end() - kGuardCells, cells.end(), [](std::uint32_t v) { return v == kGuard; });
  }
  std::uint64_t total() const {
    // The sum is wider than the 32-bit cells, so adding them up does not wrap where one cell's
    // type would.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + kGuardCells < cells.size(); ++i) sum += cells[i];
    return sum;
  }

  int rows;
  double top;
  // Rows per unit of signal value: 5 rows over [-2.5, 2.5] give 1, 50 rows over [-3, 3] about
  // 8.33.
  double rows_per_unit;
  std::vector<int> point_of;
  // How far the column lies from its left point towards the next, from 0 to 1; 1 occurs at the
  // last column.
  std::vector<double> weight;
  std::vector<std::uint32_t> cells;
};

// The obvious fold: every trace of the engine's eye diagram, every column, one value at a time.
void PlainFold(const EyeDiagram& eye, Grid& grid) {
  const auto points = static_cast<std::size_t>(eye.points_per_trace);
  for (std::size_t t = 0; t < eye.traces(); ++t) {
    const double* trace = eye.values.data() + t * points;
    for (std::size_t c = 0; c < grid.point_of.size(); ++c) {
      const auto p = static_cast<std::size_t>(grid.point_of[c]);
      const double value = trace[p] + grid.weight[c] * (trace[p + 1] - trace[p]);
      // Clamping comes before the cast, since converting a negative or too large double to an
      // unsigned index is undefined. With top 2.5 and one row per unit over 5 rows, the value 1
      // gives 1.5 and so row 1, while -9 gives 11.5 and is held at row 4.
      const double row = std::clamp((grid.top - value) * grid.rows_per_unit, 0.0, grid.rows - 1.0);
      ++grid.cells[static_cast<std::size_t>(row) * grid.point_of.size() + c];
    }
  }
}

struct SameAsPlainCase {
  const char* what;
  Target target;
  bool precoder;
  double snr_db;
  std::size_t bits;
  int points_per_bit;
  int span_bits;
  int columns;
  double top;  // the grid spans [-top, top]; a tight one puts the noise's tails in the edge rows
};

using EyeFolderSameAsPlain = testing::OnEveryTarget<SameAsPlainCase>;

TEST_P(EyeFolderSameAsPlain, EveryCellHoldsThePlainFoldsCount) {
  const SameAsPlainCase& c = the_case();
  // The wave is made at sigma 1 and scaled later by Fold, whereas the diagram below has the case's
  // sigma in its chain. Seed, bits and points per bit must be the same in both, or the two folds
  // would see different noise.
  const EyeFolder folder(
      MakeEyeWave(IdealChain(Trellis(c.target, c.precoder ? Precoder::kTarget : Precoder::kOff), 1.0), 11,
                  c.bits, c.points_per_bit),
      c.span_bits);
  const EyeDiagram eye =
      MakeEyeDiagram(IdealChain(Trellis(c.target, c.precoder ? Precoder::kTarget : Precoder::kOff),
                                SigmaFromSnrDb(c.snr_db)),
                     11, c.bits, c.points_per_bit, c.span_bits);
  ASSERT_EQ(folder.points_per_trace(), eye.points_per_trace);
  ASSERT_EQ(folder.traces(), eye.traces());

  Grid fast(c.columns, 50, c.top, -c.top, eye.points_per_trace);
  Grid plain(c.columns, 50, c.top, -c.top, eye.points_per_trace);
  folder.Fold(SigmaFromSnrDb(c.snr_db), fast.eye(), fast.hits());
  PlainFold(eye, plain);
  // The vectors include their guard bands, so this compares those as well as the counts.
  EXPECT_EQ(fast.cells, plain.cells) << c.what;
  EXPECT_TRUE(fast.guardIntact());
  // One hit per trace and column, even for values beyond the grid, which go to the edge rows
  // instead of being dropped.
  EXPECT_EQ(fast.total(), eye.traces() * static_cast<std::size_t>(c.columns));
}

INSTANTIATE_TEST_SUITE_P(Eyes, EyeFolderSameAsPlain,
                         testing::OnEveryTargetWith(::testing::Values(
                             SameAsPlainCase{
                                 "the lab's PR4 eye over several blocks of traces and a partial one", Pr4(),
                                 true, 9.0, 700, 10, 2, 121, 3.0},
                             SameAsPlainCase{"noise beyond a tight grid lands in the edge rows", Pr4(), true,
                                             3.0, 300, 10, 2, 121, 1.2},
                             SameAsPlainCase{"E2PR4 without precoder, four bits wide, three points per bit",
                                             E2pr4(), false, 12.0, 301, 3, 4, 17, 8.0},
                             SameAsPlainCase{"one point per bit: columns between the samples", Dicode(), true,
                                             20.0, 23, 1, 2, 9, 2.0})),
                         testing::TargetCaseName());

TEST(EyeFolder, NoiselessEyeSitsOnTheLevelsAtTheSamplingInstant) {
  const EyeWave wave = MakeEyeWave(IdealChain(Trellis(Pr4(), Precoder::kTarget), 1.0), 5, 1000);
  const EyeFolder folder(wave);
  // Three columns: the instant before, at and after the sample; rows of one unit, centred on the levels.
  Grid grid(3, 5, 2.5, -2.5, folder.points_per_trace());
  // Sigma 0 takes the noise out of the wave, so the middle column can only show the target's
  // levels.
  folder.Fold(0.0, grid.eye(), grid.hits());
  // Rows 0..4 hold (1.5, 2.5], (0.5, 1.5], (-0.5, 0.5], (-1.5, -0.5], (-2.5, -1.5]: levels +1, 0, -1 in
  // rows 1..3.
  std::uint64_t on_levels = 0;
  for (int row = 0; row < 5; ++row) {
    const bool level_row = row >= 1 && row <= 3;
    on_levels += grid.at(1, row);
    if (level_row) {
      EXPECT_GT(grid.at(1, row), 0u) << "no trace on the level of row " << row;
    } else {
      EXPECT_EQ(grid.at(1, row), 0u) << "a trace off the levels in row " << row;
    }
  }
  // The middle column over all five rows must account for every trace exactly once.
  EXPECT_EQ(on_levels, folder.traces());
}

using EyeFolderNotFinite = testing::OnEveryTarget<int>;  // points per bit

// Infinities and NaNs land in the same cells whichever instruction set folds them, inside the grid.
TEST_P(EyeFolderNotFinite, ValuesStayInsideTheGridInTheBestTargetsCells) {
  EyeWave wave;
  wave.points_per_bit = the_case();
  const double inf = std::numeric_limits<double>::infinity();
  // Neighbouring points differ in kind, so interpolation meets the awkward sums: between +inf and
  // -inf the result is NaN, and even a weight of 0 gives NaN when multiplied by an infinite
  // difference.
  for (int i = 0; i < 40; ++i) {
    wave.clean.push_back(i % 3 == 0 ? inf : i % 3 == 1 ? -inf : std::nan(""));
    wave.unit_noise.push_back(1.0);
  }
  const EyeFolder folder(wave);
  Grid grid(7, 6, 1.0, -1.0, folder.points_per_trace());
  folder.Fold(1.0, grid.eye(), grid.hits());
  EXPECT_TRUE(grid.guardIntact());
  EXPECT_EQ(grid.total(), folder.traces() * 7u);
  // The first fold ran on the parameter's target. Holding target 0 before the second fold gives
  // the reference cells; if it cannot be held the test stops, as the comparison would mean
  // nothing.
  ASSERT_NO_FATAL_FAILURE(testing::HoldTarget(0));
  Grid best(7, 6, 1.0, -1.0, folder.points_per_trace());
  folder.Fold(1.0, best.eye(), best.hits());
  EXPECT_EQ(grid.cells, best.cells);
}

INSTANTIATE_TEST_SUITE_P(Eyes, EyeFolderNotFinite, testing::OnEveryTargetWith(::testing::Values(1, 2)),
                         testing::TargetCaseName());

TEST(EyeFolder, RefusesWhatItCannotFold) {
  const EyeWave wave = MakeEyeWave(IdealChain(Trellis(Pr4(), Precoder::kTarget), 1.0), 1, 50);
  EyeWave uneven = wave;
  // One noise value fewer than clean values, so the two can no longer be paired.
  uneven.unit_noise.pop_back();
  const EyeWave short_wave = MakeEyeWave(IdealChain(Trellis(Pr4(), Precoder::kTarget), 1.0), 1, 2);
  EXPECT_THROW((void)EyeFolder(wave, 3), InputError);
  EXPECT_THROW((void)EyeFolder(wave, 0), InputError);
  EXPECT_THROW((void)EyeFolder(uneven), InputError);
  EXPECT_THROW((void)EyeFolder(short_wave), InputError);

  const EyeFolder folder(wave);
  Grid grid(5, 4, 1.0, -1.0, folder.points_per_trace());
  // The last column starts at the trace's last point, which has no right neighbour to interpolate
  // towards; the highest valid start is points_per_trace - 2.
  const std::vector<int> past_the_end{0, 0, 0, 0, folder.points_per_trace() - 1};
  const std::vector<double> weights(5, 0.0);
  struct Bad {
    const char* what;
    double sigma;
    EyeGrid grid;
    std::size_t cells;
  };
  // The grid has 5 columns and 4 rows, so 20 cells are just enough and 19 are one too few. Apart
  // from the first three and the last, the cases spoil one part of the grid and keep a valid
  // sigma.
  const Bad bad[] = {
      {"negative sigma", -1.0, grid.eye(), 20},
      {"sigma not a number", std::nan(""), grid.eye(), 20},
      {"infinite sigma", std::numeric_limits<double>::infinity(), grid.eye(), 20},
      {"a column past the trace's last segment", 0.1, {4, 1.0, 2.0, past_the_end, weights}, 20},
      {"fewer weights than columns", 0.1, {4, 1.0, 2.0, grid.point_of, {weights.data(), 4}}, 20},
      {"no rows", 0.1, {0, 1.0, 2.0, grid.point_of, grid.weight}, 20},
      {"a scale that is not finite", 0.1, {4, 1.0, std::nan(""), grid.point_of, grid.weight}, 20},
      {"fewer hit counts than cells", 0.1, grid.eye(), 19},
  };
  for (const Bad& b : bad) {
    EXPECT_THROW(folder.Fold(b.sigma, b.grid, grid.hits().first(b.cells)), InputError) << b.what;
  }
  // The refusals must come before any counting: after all the bad calls on the same buffer not a
  // single cell may have changed.
  EXPECT_EQ(grid.total(), 0u);
  EXPECT_TRUE(grid.guardIntact());
}

}  // namespace
}  // namespace vorlund::lab

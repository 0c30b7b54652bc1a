#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorlund::lab {

// START:STEP:STOP, as the command line and the window's SNR and density ranges give it.
struct Grid {
  double start = 0.0;
  double step = 1.0;
  double stop = 0.0;
};

// Enough for any sweep a person asks for; a typo such as 0:1e-9:1 is refused rather than run.
inline constexpr std::size_t kMaxGridPoints = 10'000;

// start + i * step for i = 0, 1, ... (computed afresh each time: summing steps drifts), up to stop, which is
// included when the steps reach it within a millionth of a step. Throws InputError for a value that is not
// finite, a step not above 0, a stop below the start, or more than kMaxGridPoints values.
std::vector<double> GridValues(const Grid& grid);

// "2:0.5:14" (GridValues of START:STEP:STOP) or a list "2,6,10.5", in which a value given twice is kept
// once, where it first stands. Throws InputError naming the bad part.
std::vector<double> ParseGrid(std::string_view text);

}  // namespace vorlund::lab

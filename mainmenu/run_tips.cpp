#include "mainmenu/run_tips.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/channel.h"

namespace vorlund::mainmenu {

namespace {

// Bit i's period is centred on its sampling column, so a marker lies in the middle of its period.
constexpr int kPeriodStart = kFirstSampleColumn - kColumnsPerBit / 2;
// A sampling marker's ring reaches this far either side of its column.
constexpr int kMarkerReach = 2;

std::string SpokenValue(std::int32_t value) {
  return value < 0 ? "minus " + std::to_string(-value) : std::to_string(value);
}

// Three decimals with a true minus sign; a value that rounds to zero has no sign.
std::string TraceValue(float value) {
  const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.3f", std::fabs(rounded));
  if (rounded < 0.0) return std::string("\u2212") + digits;
  if (rounded > 0.0) return std::string("+") + digits;
  return digits;
}

int CellAt(int origin, double advance, int x) {
  if (x < origin || advance <= 0.0) return -1;
  const int cell = static_cast<int>((x - origin) / advance);
  return cell < kBits ? cell : -1;
}

}  // namespace

int BitAt(const DigitGrid& grid, int x, int y) {
  const bool upper = y >= grid.upperRow && y < grid.upperRow + grid.height;
  const bool lower = y >= grid.lowerRow && y < grid.lowerRow + grid.height;
  if (!upper && !lower) return -1;
  const int left = CellAt(grid.leftHalf, grid.advance, x);
  return left >= 0 ? left : CellAt(grid.rightHalf, grid.advance, x);
}

std::string DigitTip(int bit) {
  return "Bit " + std::to_string(bit) + "\nRaw data: " + SpokenValue(RawData[bit]) +
         "\nPrecoded: " + SpokenValue(Precoded[bit]) + "\nNRZI: " + SpokenValue(Nrzi[bit]) +
         "\nSample: " + SpokenValue(Sampled[bit]);
}

std::string PlotTip(int column, bool runShown) {
  std::string tip;
  if (column < kPeriodStart) {
    tip = "Before bit 0";
  } else if (const int bit = (column - kPeriodStart) / kColumnsPerBit; bit >= kBits) {
    tip = "After bit " + std::to_string(kBits - 1);
  } else {
    const int start = kPeriodStart + bit * kColumnsPerBit;
    tip = "Bit period " + std::to_string(bit) + " (columns " + std::to_string(start) + " to " +
          std::to_string(start + kColumnsPerBit - 1) + ")";
  }
  if (!runShown) return tip + "\nNo run yet";
  tip += "\nTrace: " + TraceValue(Wave[column]);
  const int offset = column - kFirstSampleColumn;
  const int nearest = (offset + kColumnsPerBit / 2) / kColumnsPerBit;
  if (offset >= -kMarkerReach && nearest < kBits &&
      std::abs(offset - nearest * kColumnsPerBit) <= kMarkerReach)
    tip += "\nSample of bit " + std::to_string(nearest) + ": " + SpokenValue(Sampled[nearest]);
  return tip;
}

}  // namespace vorlund::mainmenu

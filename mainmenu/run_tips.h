#pragma once

#include <string>

// What hovering the window's digits and plot says about the last run, as plain text. Read from the channel
// arrays, so valid for the run the window shows.

namespace vorlund::mainmenu {

// Where the window prints its four digit rows, in client pixels: each row holds one cell per bit.
struct DigitGrid {
  int leftHalf;   // x of bit 0's cell in the raw and NRZI rows
  int rightHalf;  // x of bit 0's cell in the precoder and sampled rows
  int upperRow;   // y of the raw and precoder rows
  int lowerRow;   // y of the NRZI and sampled rows
  double advance;
  int height;
};

// The bit whose digit covers client point (x, y), or -1 where there is no digit.
int BitAt(const DigitGrid& grid, int x, int y);

// Bit index and the bit's four values, a -1 spelled out.
std::string DigitTip(int bit);

// The bit period under plot column `column`, and once a run is shown the trace's value there and, on a
// sampling marker, the bit's sample.
std::string PlotTip(int column, bool runShown);

}  // namespace vorlund::mainmenu

/*
 * Checks the plot as colour indices in bitmap 0, as RGB through its palette, and as pixels on the
 * screen. Surface holds a copy with row 0 at the bottom, and most tests compare it with a
 * background painted here pixel by pixel, with ring stamps, or with golden images. A run goes
 * through fixed stages: derive the rows, build the wave, draw background, trace and markers in
 * that order, then show. Tests that use the run tables or golden images click in sequence from a
 * fresh start, since each click draws the next run.
 */
#include "app/plot.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/channel.h"
#include "app/main_form.h"
#include "platform/application.h"
#include "platform/picture.h"
#include "platform/private/widget_of.h"
#include "tests/app/program_window.h"
#include "tests/platform/support/ui_driver.h"
#include "support/counting_new.h"

namespace {

constexpr int kWidth = kPlotWidth;
constexpr int kHeight = kPlotHeight;

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kDarkGreen = 2;
constexpr std::uint8_t kGreen = 10;
constexpr std::uint8_t kCyan = 11;
constexpr std::uint8_t kRed = 12;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kWhite = 15;

// The colours the plot promises, as the screen shows them.
struct Colour {
  std::uint8_t index;
  std::uint32_t rgb;
};
// Indices that are not listed here must be black in the palette, which the set-up test checks for
// all 256 entries.
constexpr Colour kColours[] = {{0, 0x000000},  {2, 0x008000},  {8, 0x808080},  {10, 0x00FF00},
                               {11, 0x00FFFF}, {12, 0xFF0000}, {14, 0xFFFF00}, {15, 0xFFFFFF}};

// The ring of a sampling marker, top row (y + 2) first.
constexpr const char* kRing[] = {" ### ", "#   #", "#   #", "#   #", " ### "};

// One marker more than there are bits: the last, at column 100 + 10 * 40 = 500, shows the tail of
// the response after the 40 sampled values.
constexpr int kMarkers = 41;
int MarkerColumn(int i) {
  return 100 + 10 * i;
}

// A surface as the plot sees it: (x, y) with row 0 at the bottom.
struct Surface {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, kBlack);

  // No range check: x must be in 0..599 and y in 0..399. An x of 600 would silently land on column
  // 0 of the row above.
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }
  bool operator==(const Surface&) const = default;
};

// The listed background elements, painted one pixel at a time in the order they overlap.
Surface ReferenceBackground() {
  Surface s;
  // The columns equal x * 599 / 600, rounded, for multiples of 50: 300 gives 299.5 and so 300,
  // while 350 gives 349.4 and so 349. From there on they sit one below the round number.
  const int fineColumns[] = {0, 50, 100, 150, 200, 250, 300, 349, 399, 449, 499, 549, 599};
  const int gridRows[] = {0, 200, 399};
  for (const int x : fineColumns)
    for (int y = 0; y < kHeight; ++y) s.At(x, y) = kDarkGreen;
  for (const int y : gridRows)
    for (int x = 0; x < kWidth; ++x) s.At(x, y) = kDarkGreen;
  // Later strokes replace earlier ones, so the order of these loops is part of the expected
  // picture.
  for (const int x : {0, 300, 599})
    for (int y = 0; y < kHeight; ++y) s.At(x, y) = kGreen;
  for (const int y : gridRows)
    for (int x = 0; x < kWidth; ++x) s.At(x, y) = kGreen;
  // Ending at 598 leaves the green frame visible in column 599.
  for (const int y : {80, 320})
    for (int x = 0; x <= 598; ++x) s.At(x, y) = kCyan;
  // Red comes after cyan and so wins at row 80. It ends at 318, which leaves the cyan at row 320
  // whole and row 319 as the grid painted it.
  for (const int x : {100, 499})
    for (int y = 80; y <= 318; ++y) s.At(x, y) = kRed;
  return s;
}

// Takes the ring's centre and writes only the '#' pixels, so corners and interior keep what was
// there. The centre must be at least 2 pixels from every edge.
void StampRing(Surface& s, int x, int y) {
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      if (kRing[row][column] == '#') s.At(x - 2 + column, y + 2 - row) = kWhite;
}

// Looks at the '#' pixels alone; the trace or a grid line may run through the interior.
bool RingAt(const Surface& s, int x, int y) {
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      if (kRing[row][column] == '#' && s.At(x - 2 + column, y + 2 - row) != kWhite) return false;
  return true;
}

// The inverse of the stamp's mapping. For a ring at (100, 200), pixel (98, 201) becomes column 0,
// row 1, a '#'; pixel (98, 202) becomes column 0, row 0, a blank corner.
bool OnRing(int x, int y, int ringX, int ringY) {
  const int column = x - ringX + 2;
  const int row = ringY + 2 - y;
  return column >= 0 && column < 5 && row >= 0 && row < 5 && kRing[row][column] == '#';
}

// Rows whose full ring is drawn at column x; a marker must give exactly one.
std::vector<int> RingRows(const Surface& s, int x) {
  std::vector<int> rows;
  // Centres from 2 to 397 keep all five rows of the ring inside the surface.
  for (int y = 2; y < kHeight - 2; ++y)
    if (RingAt(s, x, y)) rows.push_back(y);
  return rows;
}

// Bitmap 0 as its owner holds it: scan line 0 is the top row on screen.
Surface PlotSurface() {
  Surface s;
  const TBitmap& bitmap = *Form1->xmg->Bmp[0];
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* line = bitmap.ScanLine(kHeight - 1 - y);
    std::copy_n(line, kWidth, &s.At(0, y));
  }
  return s;
}

// Row of a level, +1, 0 or -1 (a sampled value or a digit of the run tables).
int LevelRow(int level) {
  // Gives 320, 200 and 80 for +1, 0 and -1.
  return 200 + 120 * level;
}
int LevelOf(char digit) {
  return digit == '-' ? -1 : digit - '0';
}

// Sampled values of runs 1 and 2, and Precoded[38], whose tail the 41st marker shows.
struct RunCase {
  const char* sampled;
  char precoded38;
  const char* golden;
};
// In the order the clicks produce them. The sampled strings repeat those in first_runs.h, and
// precoded38 is character 38, counted from 0, of the matching precoder row.
const RunCase kRuns[] = {
    {"000011-0000-1000-11--010-0110--1100--10-", '0', "plot_run1.pgm"},
    {"00001001--01000-0011-0100--011--01100000", '1', "plot_run2.pgm"},
};

std::string GoldenPath(const char* name) {
  return std::string(VORLUND_GOLDEN_DIR) + "/" + name;
}

// Golden images are PGMs of colour indices, top row first, as the control shows the plot.
void WritePgm(const std::string& path, const Surface& s) {
  // Binary mode matters: kGreen is 10, the code of a newline, and a text stream may expand that
  // byte on some platforms.
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << kWidth << ' ' << kHeight << "\n255\n";
  for (int y = kHeight - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(s.pixels.data() + y * kWidth), kWidth);
}

bool ReadPgm(const std::string& path, Surface& s) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Takes exactly the one separator after 255. Skipping white space instead would eat pixels,
  // because the top row is green and green has the value 10.
  in.get();
  if (!in || magic != "P5" || width != kWidth || height != kHeight || maxValue != 255) return false;
  for (int y = kHeight - 1; y >= 0; --y) in.read(reinterpret_cast<char*>(&s.At(0, y)), kWidth);
  // The stream state is tested before peek, which sets the end flag itself. Short files and files
  // with bytes left over are both refused.
  return static_cast<bool>(in) && in.peek() == std::char_traits<char>::eof();
}

class Plot : public ProgramWindow {
 protected:
  void Click() { ClickWithMouse(*Form1->Button1); }

  // A run of the given raw bits through the same stages a click runs, without the generator.
  static void RunWithRawBits(const std::vector<std::int32_t>& raw) {
    // The copy does not check the length: raw must hold kBits values. Fewer would leave bits of
    // the previous run in place, more would write past the array.
    std::copy(raw.begin(), raw.end(), RawData);
    DeriveRows();
    BuildWave();
    // The background has to come first, as it wipes the previous run; the markers come last, as
    // they lie over the trace.
    DrawBackground();
    DrawTrace();
    DrawSamplingMarkers();
    ShowPlot();
  }
};

TEST(TraceRow, PutsTheLevelsOnTheirRowsAndTruncatesTowardZero) {
  struct Case {
    float v;
    int row;
  };
  // The rows are 200 + 120 * v with the fraction dropped. 0.99999994 gives 319.999993 and so 319,
  // although float precision would round that sum to 320. 1.6658 gives 399.896 and so 399, still
  // on the plot.
  const Case cases[] = {{1.0f, 320},    {0.0f, 200},   {-1.0f, 80},         {0.99999994f, 319},
                        {1.6658f, 399}, {-1.6658f, 0}, {-0.00000003f, 199}, {-1.0000001f, 79},
                        {0.5f, 260},    {-0.5f, 140}};
  for (const Case& c : cases) EXPECT_EQ(TraceRow(c.v), c.row) << c.v;
}

TEST_F(Plot, StartUpShowsTheBackgroundAlone) {
  const Surface plot = PlotSurface();
  const Surface expected = ReferenceBackground();
  // Every wrong pixel is counted, but only the first ten are reported, so a shifted picture does
  // not flood the log.
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (plot.At(x, y) != expected.At(x, y) && ++wrong <= 10)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(plot.At(x, y)) << ", expected "
                      << int(expected.At(x, y));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(plot.At(100, 80), kRed) << "the red line starts on the -1 line";
  EXPECT_EQ(plot.At(100, 320), kCyan) << "the red line ends below the +1 line";
  EXPECT_EQ(plot.At(599, 320), kGreen) << "the reference lines stop short of the right frame";
  EXPECT_EQ(plot.At(500, 200), kGreen) << "the right bound stands on column 499, not 500";
}

TEST_F(Plot, SetUpSizesBothBitmapsAndGivesThemThePlotColours) {
  const TXImage3& xmg = *Form1->xmg;
  for (int k : {0, 1}) {
    EXPECT_EQ(xmg.Bmp[k]->Width(), kWidth) << k;
    EXPECT_EQ(xmg.Bmp[k]->Height(), kHeight) << k;
    EXPECT_EQ(xmg.Rows[k][0], xmg.Bmp[k]->ScanLine(kHeight - 1))
        << "row table of bitmap " << k << " is current";
    EXPECT_EQ(xmg.Rows[k][kHeight - 1], xmg.Bmp[k]->ScanLine(0)) << k;
  }
  for (int i = 0; i < 256; ++i) {
    const auto* colour =
        std::find_if(std::begin(kColours), std::end(kColours), [i](const Colour& c) { return c.index == i; });
    const std::uint32_t rgb = colour == std::end(kColours) ? 0 : colour->rgb;
    const TPalEntry& entry = xmg.PalData[i];
    EXPECT_EQ((entry.Red << 16) | (entry.Green << 8) | entry.Blue, rgb) << "PalData " << i;
    EXPECT_EQ(entry.Spare, 0) << i;
    for (int k : {0, 1}) {
      const PALETTEENTRY& p = xmg.LogPal[k]->palPalEntry[i];
      EXPECT_EQ(std::uint32_t(p.peRed << 16 | p.peGreen << 8 | p.peBlue), rgb)
          << "palette " << k << " entry " << i;
    }
  }
}

TEST_F(Plot, PictureIsBitmapZeroThroughItsPaletteTopRowFirst) {
  std::uint32_t rgbOf[256] = {};
  for (const Colour& c : kColours) rgbOf[c.index] = c.rgb;
  // The first pass checks the picture at start-up, the second the one after a run.
  for (int clicks = 0; clicks < 2; ++clicks) {
    if (clicks > 0) Click();
    const TPicture& picture = *Form1->xmg->Picture();
    ASSERT_EQ(picture.Width(), kWidth);
    ASSERT_EQ(picture.Height(), kHeight);
    const Surface plot = PlotSurface();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) wrong += picture.PixelRGB(x, kHeight - 1 - y) != rgbOf[plot.At(x, y)];
    EXPECT_EQ(wrong, 0) << "after " << clicks << " clicks";
    // Picture rows count from the top: the +1 line is at 399 - 320 = 79 and the -1 line at 399 -
    // 80 = 319.
    EXPECT_EQ(picture.PixelRGB(kWidth - 1, 79), 0x00FF00u) << "the +1 line stops short of the right frame";
    EXPECT_EQ(picture.PixelRGB(1, 79), 0x00FFFFu) << "the +1 line shows 79 pixels below the top";
    EXPECT_EQ(picture.PixelRGB(1, 319), 0x00FFFFu) << "the -1 line shows 319 pixels below the top";
  }
}

// What the window shows, not what a fresh paint would: a run that never asks for a repaint leaves the
// previous picture on the screen. The button stands over part of the plot; its pixels are not the plot's.
TEST_F(Plot, ScreenShowsEachRunsPictureAfterItsClick) {
  const TXImage3& xmg = *Form1->xmg;
  const TButton& button = *Form1->Button1;
  // Moves the button from window to plot coordinates: 296 - 40 = 256 and 408 - 40 = 368, so
  // columns 256 to 344 of rows 368 to 392 are left out.
  const auto underButton = [&](int x, int y) {
    const int left = button.Left() - xmg.Left(), top = button.Top() - xmg.Top();
    return x >= left && x < left + button.Width() && y >= top && y < top + button.Height();
  };
  for (int clicks = 0; clicks < 3; ++clicks) {
    if (clicks > 0) Click();
    const TPicture& picture = *Form1->xmg->Picture();
    const TScreenImage screen = ScreenOf(*Form1->xmg);
    ASSERT_EQ(screen.Width, kWidth);
    ASSERT_EQ(screen.Height, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        wrong += !underButton(x, y) && screen.At(x, y) != picture.PixelRGB(x, y);
    EXPECT_EQ(wrong, 0) << "after " << clicks << " clicks";
  }
}

TEST_F(Plot, MarkersStandOnTheSampledLevelsOfRunsOneAndTwo) {
  for (const RunCase& run : kRuns) {
    Click();
    const Surface plot = PlotSurface();
    for (int i = 0; i < kMarkers; ++i) {
      // The 41st marker shows minus Precoded[38]: 0 in run 1, so row 200, and -1 in run 2, so row
      // 80.
      const int level = i < kBits ? LevelOf(run.sampled[i]) : -(run.precoded38 - '0');
      const int row = LevelRow(level);
      const std::vector<int> rows = RingRows(plot, MarkerColumn(i));
      ASSERT_EQ(rows.size(), 1u) << "marker " << i;
      // A computed value a hair below its level is truncated to the row beneath, as 0.99999994 is
      // to 319, so one row lower is accepted. A hair above stays on the level's row.
      EXPECT_TRUE(rows[0] == row || rows[0] == row - 1) << "marker " << i << " on row " << rows[0];
    }
  }
}

TEST_F(Plot, TraceIsOneYellowLineOverTheBackgroundUnderTheMarkers) {
  const Surface background = ReferenceBackground();
  for (int run = 1; run <= 2; ++run) {
    Click();
    const Surface plot = PlotSurface();
    std::vector<int> markerRow(kMarkers);
    // Taken from the wave itself, so ring positions are exact here and need no tolerance of a row.
    for (int i = 0; i < kMarkers; ++i) markerRow[i] = TraceRow(Wave[MarkerColumn(i)]);
    auto onAnyRing = [&](int x, int y) {
      for (int i = 0; i < kMarkers; ++i)
        if (OnRing(x, y, MarkerColumn(i), markerRow[i])) return true;
      return false;
    };

    // This pass lets yellow stand anywhere off the rings and pins all other pixels; the loops
    // after it check where the trace runs and that it has no gaps.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t p = plot.At(x, y);
        if (onAnyRing(x, y)) {
          ASSERT_EQ(p, kWhite) << "run " << run << " ring pixel (" << x << ", " << y << ")";
        } else if (p != kYellow) {
          ASSERT_EQ(p, background.At(x, y)) << "run " << run << " (" << x << ", " << y << ")";
        }
      }

    // Each value is drawn in its own column, over whatever grid line is there; the last one, on the frame,
    // is where the final segment ends and so is not drawn.
    for (int x = 0; x < kWidth - 1; ++x) {
      const int y = TraceRow(Wave[x]);
      EXPECT_EQ(plot.At(x, y), onAnyRing(x, y) ? kWhite : kYellow) << "run " << run << " column " << x;
    }

    // White ring pixels count as trace, since a ring may hide the very pixel that joins two
    // columns.
    auto traceRows = [&](int x) {
      std::vector<int> rows;
      for (int y = 0; y < kHeight; ++y)
        if (plot.At(x, y) == kYellow || (plot.At(x, y) == kWhite && onAnyRing(x, y))) rows.push_back(y);
      return rows;
    };
    // Neighbouring columns join when some pair of their rows differs by at most 1, so a diagonal
    // step is enough. The last pair is 597 and 598, as column 599 carries no trace.
    for (int x = 0; x + 1 < kWidth - 1; ++x) {
      const std::vector<int> here = traceRows(x), next = traceRows(x + 1);
      bool touch = false;
      for (const int a : here)
        for (const int b : next) touch |= std::abs(a - b) <= 1;
      EXPECT_TRUE(touch) << "run " << run << ": columns " << x << " and " << x + 1 << " do not join";
    }
  }
}

TEST_F(Plot, AllZeroRunIsAFlatLineOnTheZeroRowWithFortyOneMarkersOnIt) {
  // Puts a different picture in the bitmap first, so that leftovers of an earlier run would show
  // in the comparison.
  Click();
  RunWithRawBits(std::vector<std::int32_t>(kBits, 0));

  Surface expected = ReferenceBackground();
  // Column 599 keeps the frame: the last segment ends there without drawing its end point.
  for (int x = 0; x < kWidth - 1; ++x) expected.At(x, 200) = kYellow;
  // Rings are stamped after the yellow line, as in the plot. Zero samples land exactly on row 200,
  // so the whole surface can be compared without tolerance.
  for (int i = 0; i < kMarkers; ++i) StampRing(expected, MarkerColumn(i), 200);
  EXPECT_TRUE(PlotSurface() == expected) << "the previous run must be gone too";
}

TEST_F(Plot, SingleOneGivesARisingAndAFallingMarkerAndFlatOnesBetween) {
  std::vector<std::int32_t> raw(kBits, 0);
  raw[0] = 1;
  RunWithRawBits(raw);
  const Surface plot = PlotSurface();

  for (int i = 0; i < kMarkers; ++i) {
    // The first marker stands at +1, the tail marker at -1 and the 39 between them at 0.
    const int row = i == 0 ? 320 : i == kMarkers - 1 ? 80 : 200;
    const std::vector<int> rows = RingRows(plot, MarkerColumn(i));
    ASSERT_EQ(rows.size(), 1u) << "marker " << i;
    EXPECT_TRUE(rows[0] == row || rows[0] == row - 1) << "marker " << i << " on row " << rows[0];
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (plot.At(x, y) == kYellow) {
        // Row 79 is allowed because a value just under -1 truncates to it. Only yellow is bounded:
        // the ring at 320 reaches up to row 322.
        ASSERT_TRUE(y >= 79 && y <= 320) << "trace at (" << x << ", " << y << ")";
      }
}

TEST_F(Plot, RunsOneAndTwoMatchTheirGoldenImages) {
  // VORLUND_WRITE_GOLDEN=1 rewrites the files from this build; look at them before committing.
  const bool write = std::getenv("VORLUND_WRITE_GOLDEN") != nullptr;
  for (const RunCase& run : kRuns) {
    Click();
    const Surface plot = PlotSurface();
    const std::string path = GoldenPath(run.golden);
    if (write) {
      WritePgm(path, plot);
      // Failing on purpose keeps a run that rewrites the images from passing as a comparison. The
      // loop goes on, so both files get written.
      ADD_FAILURE() << "wrote " << path;
      continue;
    }
    Surface golden;
    ASSERT_TRUE(ReadPgm(path, golden)) << path;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (plot.At(x, y) != golden.At(x, y) && ++wrong <= 10)
          ADD_FAILURE() << run.golden << " (" << x << ", " << y << ") is " << int(plot.At(x, y))
                        << ", golden " << int(golden.At(x, y));
    EXPECT_EQ(wrong, 0) << run.golden;
  }
}

TEST_F(Plot, DrawingARunAsksForNoMemory) {
  // A full run first, so that blocks set up once on first use are not charged to the drawing
  // measured below.
  Click();
  {
    AllocationCount drawing;
    DrawBackground();
    DrawTrace();
    DrawSamplingMarkers();
    EXPECT_EQ(drawing.Allocations(), 0);
  }

  // Asking the window system to repaint costs a few blocks of its own; the copy must add none to that.
  ProcessEvents();
  long repaintRequest = 0;
  {
    AllocationCount request;
    // The yardstick: a bare request for the whole plot area, made directly on the widget without
    // the copy.
    WidgetOf(*Form1->xmg)->update(QRect(0, 0, kWidth, kHeight));
    repaintRequest = request.Allocations();
  }
  ProcessEvents();
  AllocationCount show;
  ShowPlot();
  EXPECT_LE(show.Allocations(), repaintRequest);
}

}  // namespace

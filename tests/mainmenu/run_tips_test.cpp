/*
 * Checks the texts and the hit-testing behind the hover tips without a window. The fixture fills
 * the global channel arrays with the first run, DigitTip and PlotTip describe a bit or a plot
 * column from them, and BitAt maps a point to a bit using the grid passed in. The expected texts
 * rest on one layout: period b spans columns 95 + 10b to 104 + 10b and is sampled at 100 + 10b.
 */
#include "mainmenu/run_tips.h"

#include <gtest/gtest.h>

#include <string>

#include "app/channel.h"
#include "tests/app/first_runs.h"

namespace {

using vorlund::mainmenu::BitAt;
using vorlund::mainmenu::DigitGrid;
using vorlund::mainmenu::DigitTip;
using vorlund::mainmenu::PlotTip;

// Puts the first run's rows into the channel arrays, as the window's first press leaves them.
class FirstRunShown : public testing::Test {
 protected:
  void SetUp() override {
    RandomState = 1;
    // One number is drawn and dropped, so the run starts from the state the window has before its
    // first press.
    NextRandom();
    BuildPulseTable();
    GenerateRun();
    BuildWave();
    // Guards the premise: a different run stops the test here instead of failing in the longer
    // texts.
    ASSERT_EQ(RawData[6], 1) << "the first run is the one the expected texts describe";
    ASSERT_EQ(Sampled[6], -1);
  }
};

TEST_F(FirstRunShown, DigitTipNamesTheBitAndItsFourValues) {
  struct Case {
    int bit;
    const char* tip;
  };
  // Covers the first and last bit and each sample value: 0, 1 and minus 1.
  const Case cases[] = {
      {0, "Bit 0\nRaw data: 0\nPrecoded: 0\nNRZI: 0\nSample: 0"},
      {5, "Bit 5\nRaw data: 1\nPrecoded: 1\nNRZI: 0\nSample: 1"},
      {6, "Bit 6\nRaw data: 1\nPrecoded: 0\nNRZI: 1\nSample: minus 1"},
      {39, "Bit 39\nRaw data: 1\nPrecoded: 0\nNRZI: 0\nSample: minus 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(DigitTip(c.bit), c.tip);
}

TEST_F(FirstRunShown, PlotTipNamesThePeriodTheTraceAndOnAMarkerTheSample) {
  struct Case {
    int column;
    const char* tip;
  };
  // At a sampling column the trace sits on the sample, so its value is known without the pulse table.
  const Case cases[] = {
      {100, "Bit period 0 (columns 95 to 104)\nTrace: 0.000\nSample of bit 0: 0"},
      {150, "Bit period 5 (columns 145 to 154)\nTrace: +1.000\nSample of bit 5: 1"},
      {160, "Bit period 6 (columns 155 to 164)\nTrace: \u22121.000\nSample of bit 6: minus 1"},
      {490, "Bit period 39 (columns 485 to 494)\nTrace: \u22121.000\nSample of bit 39: minus 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlotTip(c.column, true), c.tip) << c.column;
}

TEST_F(FirstRunShown, PlotTipGivesTheSampleOnlyWithinAMarkersRing) {
  struct Case {
    int column;
    const char* period;
    const char* sample;  // nullptr: no sample line
  };
  // The sample is told within two columns of the sampling column: for bit 6, at 160, columns 158
  // and 162 have it and 163 does not.
  const Case cases[] = {
      {0, "Before bit 0", nullptr},
      {94, "Before bit 0", nullptr},
      {97, "Bit period 0 (columns 95 to 104)", nullptr},
      {98, "Bit period 0 (columns 95 to 104)", "Sample of bit 0: 0"},
      {158, "Bit period 6 (columns 155 to 164)", "Sample of bit 6: minus 1"},
      {162, "Bit period 6 (columns 155 to 164)", "Sample of bit 6: minus 1"},
      {163, "Bit period 6 (columns 155 to 164)", nullptr},
      {494, "Bit period 39 (columns 485 to 494)", nullptr},
      {495, "After bit 39", nullptr},
      // The 41st marker shows the tail of an earlier bit, not a sample of its own.
      {500, "After bit 39", nullptr},
      {599, "After bit 39", nullptr},
  };
  for (const Case& c : cases) {
    const std::string tip = PlotTip(c.column, true);
    EXPECT_EQ(tip.substr(0, tip.find('\n')), c.period) << c.column;
    EXPECT_NE(tip.find("\nTrace: "), std::string::npos) << c.column;
    const std::size_t sample = tip.find("\nSample");
    if (c.sample) {
      // Takes the rest of the tip from the sample on, so nothing may follow that line.
      EXPECT_EQ(sample == std::string::npos ? "" : tip.substr(sample + 1), c.sample) << c.column;
    } else {
      EXPECT_EQ(sample, std::string::npos) << c.column << ": " << tip;
    }
  }
}

// Needs no fixture, since with no run shown the text depends on the column alone.
TEST(PlotTipBeforeTheFirstRun, GivesThePeriodAndNoTrace) {
  EXPECT_EQ(PlotTip(160, false), "Bit period 6 (columns 155 to 164)\nNo run yet");
}

TEST(BitAt, FindsTheCellOfEachRowAndNothingBetween) {
  // A fractional advance, as a font's 40-character width divided by 40 gives.
  const DigitGrid grid{
      .leftHalf = 40, .rightHalf = 340, .upperRow = 22, .lowerRow = 460, .advance = 7.25, .height = 14};
  struct Case {
    int x, y, bit;
  };
  // With an advance of 7.25, x = 47 is 7 in and still bit 0, while x = 48 is 8 in and bit 1. The
  // row ends at 40 * 7.25 = 290, so 329 is bit 39 and 330 is outside. A height of 14 covers y from
  // 22 to 35.
  const Case cases[] = {
      {40, 22, 0},   {47, 35, 0},   {48, 22, 1},    {329, 22, 39},  {330, 22, -1},
      {339, 22, -1}, {340, 460, 0}, {629, 473, 39}, {630, 473, -1}, {39, 22, -1},
      {40, 21, -1},  {40, 36, -1},  {40, 459, -1},  {340, 474, -1}, {200, 200, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BitAt(grid, c.x, c.y), c.bit) << c.x << ", " << c.y;
}

}  // namespace

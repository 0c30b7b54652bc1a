#include "app/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "tests/app/first_runs.h"

namespace {

// A bit row as printed in the run tables: digits separated by spaces, '-' for -1.
std::string RowText(const std::int32_t* row) {
  std::string text;
  for (int i = 0; i < kBits; ++i) {
    if (i > 0) text += ' ';
    text += row[i] == -1 ? std::string("-") : std::to_string(row[i]);
  }
  return text;
}

// `unit` ("1 0") written `times` times, space-separated.
std::string Repeated(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i > 0 ? " " : "") + unit;
  return text;
}

int SamplingColumn(int bit) {
  return kFirstSampleColumn + kColumnsPerBit * bit;
}

// The table entry that bit `bit` adds to column `column`.
float Contribution(int bit, int column) {
  return Pulse[kPulseCentre - SamplingColumn(bit) + column];
}

void FillWithGarbage() {
  std::fill(std::begin(Precoded), std::end(Precoded), 7);
  std::fill(std::begin(Sampled), std::end(Sampled), 7);
  std::fill(std::begin(Nrzi), std::end(Nrzi), 7);
  std::fill(std::begin(Wave), std::end(Wave), std::numeric_limits<float>::quiet_NaN());
}

class PulseTable : public ::testing::Test {
 protected:
  void SetUp() override { BuildPulseTable(); }
};

TEST_F(PulseTable, IsExactlyOneAtItsSampleAndMinusOneTwoPeriodsLater) {
  EXPECT_EQ(Pulse[kPulseCentre], 1.0f);
  EXPECT_EQ(Pulse[kPulseCentre + 20], -1.0f);
}

TEST_F(PulseTable, VanishesAtEveryOtherWholeBitPeriod) {
  EXPECT_NEAR(Pulse[590], 0.0, 3e-8);
  EXPECT_NEAR(Pulse[610], 0.0, 3e-8);
  for (int k = kPulseCentre % kColumnsPerBit; k < kPulseEntries; k += kColumnsPerBit) {
    if (k == kPulseCentre || k == kPulseCentre + 20) continue;
    const bool nearCentre = std::abs(k - kPulseCentre) <= 6 * kColumnsPerBit;
    EXPECT_LT(std::fabs(Pulse[k]), nearCentre ? 3e-8 : 1e-7) << "entry " << k;
  }
}

TEST_F(PulseTable, ExtremesSitJustInsideThePeaks) {
  const float* top = std::max_element(std::begin(Pulse), std::end(Pulse));
  const float* bottom = std::min_element(std::begin(Pulse), std::end(Pulse));
  EXPECT_EQ(top - Pulse, 602);
  EXPECT_EQ(bottom - Pulse, 618);
  EXPECT_NEAR(*top, 1.0394, 5e-5);
  EXPECT_NEAR(*bottom, -1.0394, 5e-5);
}

// Bit patterns from a separate evaluation of the table rule. Each entry changes if t, a, b or the first
// sinc term is kept in double instead of being rounded to float, or if b is formed from a.
TEST_F(PulseTable, RoundsTheNamedIntermediatesToFloat) {
  struct Case {
    int index;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {1, 0xb85e44f9u},   {590, 0xb2d94cafu}, {595, 0x3f026135u},
      {599, 0x3f6fd19bu}, {610, 0x25ba9210u}, {1199, 0x386df5b7u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Pulse[c.index]), c.bits)
        << "entry " << c.index << " is " << Pulse[c.index];
  }
}

TEST(Random, FirstSixValuesFromStateOne) {
  RandomState = 1;
  for (int expected : {346, 130, 10982, 1090, 11656, 7117}) EXPECT_EQ(NextRandom(), expected);
}

TEST(Random, WrapsModulo32BitsAndDropsTheTopBit) {
  struct Case {
    std::uint32_t before;
    std::uint32_t after;
    int value;
  };
  const Case cases[] = {
      {0x00000000u, 0x00000001u, 0}, {0xFFFFFFFFu, 0xFEA5B1CCu, 32421}, {0x7FFFFFFFu, 0x7EA5B1CCu, 32421},
      {0x80000000u, 0x80000001u, 0}, {12345u, 0x3BC559CEu, 15301},
  };
  for (const Case& c : cases) {
    RandomState = c.before;
    EXPECT_EQ(NextRandom(), c.value) << "from state " << c.before;
    EXPECT_EQ(RandomState, c.after) << "from state " << c.before;
  }
}

struct Rows {
  std::string raw;
  std::string precoded;
  std::string nrzi;
  std::string sampled;
};

void ExpectRows(const Rows& expected) {
  EXPECT_EQ(RowText(RawData), expected.raw);
  EXPECT_EQ(RowText(Precoded), expected.precoded);
  EXPECT_EQ(RowText(Nrzi), expected.nrzi);
  EXPECT_EQ(RowText(Sampled), expected.sampled);
}

// A row as printed, one digit per bit, in the spaced form RowText gives.
std::string Spaced(const char* row) {
  std::string text;
  for (int i = 0; i < kBits; ++i) {
    if (i > 0) text += ' ';
    text += row[i];
  }
  return text;
}

TEST(Run, FirstTwoRunsAfterStartUpAreFixed) {
  const Rows runs[] = {
      {Spaced(kFirstRun.raw), Spaced(kFirstRun.precoded), Spaced(kFirstRun.nrzi), Spaced(kFirstRun.sampled)},
      {Spaced(kSecondRun.raw), Spaced(kSecondRun.precoded), Spaced(kSecondRun.nrzi),
       Spaced(kSecondRun.sampled)},
  };
  RandomState = 1;
  NextRandom();  // the value start-up discards
  for (const Rows& run : runs) {
    SCOPED_TRACE(&run - runs);
    GenerateRun();
    ExpectRows(run);
  }
}

// Patterns set straight into RawData; the other rows and Wave start as garbage, so every entry must be
// written and nothing may carry over from before.
class Pattern : public ::testing::Test {
 protected:
  void SetUp() override { BuildPulseTable(); }

  void Run(const std::string& raw) {
    FillWithGarbage();
    for (int i = 0; i < kBits; ++i) RawData[i] = raw[2 * i] - '0';
    DeriveRows();
    BuildWave();
  }
};

TEST_F(Pattern, AllZeroGivesZeroRowsAndAFlatTrace) {
  const std::string zeros = Repeated("0", kBits);
  Run(zeros);
  ExpectRows({zeros, zeros, zeros, zeros});
  for (int j = 0; j < kTraceColumns; ++j) EXPECT_EQ(Wave[j], 0.0f) << "column " << j;
}

TEST_F(Pattern, SingleLeadingOneWritesEveryOtherBitAndOneSample) {
  const std::string raw = "1 " + Repeated("0", kBits - 1);
  Run(raw);
  ExpectRows({raw, Repeated("1 0", kBits / 2), Repeated("1", kBits), raw});
  EXPECT_NEAR(Wave[SamplingColumn(0)], 1.0, 1e-6);
  for (int k = 1; k < kBits; ++k) EXPECT_NEAR(Wave[SamplingColumn(k)], 0.0, 1e-6) << "bit " << k;
  EXPECT_NEAR(Wave[500], -1.0, 1e-6);
}

TEST_F(Pattern, AllOnesWritesPairsAndSamplesPairsOfAlternateSign) {
  const std::string ones = Repeated("1", kBits);
  Run(ones);
  ExpectRows(
      {ones, Repeated("1 1 0 0", kBits / 4), Repeated("1 0", kBits / 2), Repeated("1 1 - -", kBits / 4)});
  for (int k = 0; k < kBits; ++k) EXPECT_NEAR(Wave[SamplingColumn(k)], Sampled[k], 1e-6) << "bit " << k;
}

TEST(Runs, TraceAndRowsKeepTheirPropertiesOverManyRuns) {
  BuildPulseTable();
  RandomState = 1;
  NextRandom();
  for (int run = 0; run < 2000; ++run) {
    std::fill(std::begin(Wave), std::end(Wave), std::numeric_limits<float>::quiet_NaN());
    GenerateRun();
    BuildWave();
    EXPECT_EQ(Sampled[0], RawData[0]) << "run " << run;
    EXPECT_EQ(Sampled[1], RawData[1]) << "run " << run;
    EXPECT_EQ(Nrzi[0], RawData[0]) << "run " << run;
    EXPECT_NEAR(Wave[500], -Precoded[38], 1e-6) << "run " << run;
    for (int k = 0; k < kBits; ++k) {
      EXPECT_NEAR(Wave[SamplingColumn(k)], Sampled[k], 1e-6) << "run " << run << " bit " << k;
      EXPECT_EQ(std::abs(Sampled[k]), RawData[k]) << "run " << run << " bit " << k;
    }
    for (int parity = 0; parity < 2; ++parity) {
      int sign = 1;
      for (int k = parity; k < kBits; k += 2) {
        if (Sampled[k] == 0) continue;
        EXPECT_EQ(Sampled[k], sign) << "run " << run << " bit " << k;
        sign = -sign;
      }
    }
  }
}

// Every written 1 adds a fixed table entry to a column, so a column is pushed furthest up by writing exactly
// the bits whose entry there is positive (down: negative). Float addition is monotonic, so that holds for
// the float sums BuildWave forms in its own order too, and these patterns are the worst of all 2^40. The
// precoder is a bijection on 40-bit blocks, so each comes from some data, which is recovered and sent
// through the whole chain.
class WorstCase : public ::testing::Test {
 protected:
  static constexpr std::int32_t kFree = -1;

  void SetUp() override { BuildPulseTable(); }

  // Fills the free bits of `written` for the extreme of `column` in direction `sign`, runs the chain and
  // returns the column's value summed in double.
  double Push(std::int32_t (&written)[kBits], int column, int sign) {
    double exact = 0.0;
    for (int i = 0; i < kBits; ++i) {
      const float entry = Contribution(i, column);
      if (written[i] == kFree) written[i] = sign * entry > 0.0f ? 1 : 0;
      if (written[i] != 0) exact += entry;
    }
    for (int i = 0; i < kBits; ++i) RawData[i] = written[i] ^ (i >= 2 ? written[i - 2] : 0);
    DeriveRows();
    EXPECT_TRUE(std::equal(std::begin(Precoded), std::end(Precoded), written)) << "column " << column;
    BuildWave();
    return exact;
  }
};

TEST_F(WorstCase, NoPatternTakesTheTraceBeyond1Point6659) {
  constexpr double kBound = 1.6659;
  double highest = 0.0;
  double lowest = 0.0;
  for (int j = 0; j < kTraceColumns; ++j) {
    for (int sign : {1, -1}) {
      std::int32_t written[kBits];
      std::fill(std::begin(written), std::end(written), kFree);
      const double exact = Push(written, j, sign);
      EXPECT_NEAR(Wave[j], exact, 1e-6) << "column " << j;
      EXPECT_LE(std::fabs(exact), kBound) << "column " << j;
      EXPECT_LE(std::fabs(Wave[j]), kBound) << "column " << j;
      highest = std::max({highest, exact, static_cast<double>(Wave[j])});
      lowest = std::min({lowest, exact, static_cast<double>(Wave[j])});
    }
  }
  // The search does reach patterns close to the bound.
  EXPECT_GT(highest, 1.6658);
  EXPECT_LT(lowest, -1.6658);
}

// Column 100 + 10 k holds bit k's peak and bit k - 2's trough; with those two bits held, the other bits
// can only move it by their near-zero entries. k = 40 is column 500, where only bit 38's trough lands.
TEST_F(WorstCase, SamplingColumnsAndColumn500StayWithin1e6OfTheirLevelForEveryPattern) {
  for (int k = 0; k <= kBits; ++k) {
    for (int held = 0; held < 4; ++held) {
      const int peak = k < kBits ? held & 1 : 0;
      const int trough = k >= 2 ? held >> 1 : 0;
      for (int sign : {1, -1}) {
        std::int32_t written[kBits];
        std::fill(std::begin(written), std::end(written), kFree);
        if (k < kBits) written[k] = peak;
        if (k >= 2) written[k - 2] = trough;
        Push(written, SamplingColumn(k), sign);
        EXPECT_NEAR(Wave[SamplingColumn(k)], peak - trough, 1e-6) << "bit " << k << " held " << held;
      }
    }
  }
}

}  // namespace

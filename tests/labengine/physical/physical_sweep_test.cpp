#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "labengine/errors.h"
#include "labengine/physical/chain.h"
#include "labengine/physical/design.h"
#include "labengine/physical/symbols.h"
#include "labengine/results/results.h"
#include "labengine/sweep/sweep.h"
#include "tests/labengine/same_counts.h"

namespace vorlund::lab {
namespace {

using nlohmann::json;
using testing::ExpectSameCounts;

SweepParameters PhysicalSweepOf(std::vector<double> densities) {
  SweepParameters p;
  p.target = Epr4();
  p.snr_db = {18.0, 21.0};
  p.variants = {{DetectorKind::kViterbi, Precoder::kOff}, {DetectorKind::kViterbi, Precoder::kTarget}};
  p.seed = 5;
  p.min_errors = std::numeric_limits<std::uint64_t>::max();  // every chunk runs
  p.max_bits = 20'001;                                       // the last chunk is short
  p.chunk_bits = 2048;
  p.physical = PhysicalSweep{
      .user_densities = std::move(densities), .rate = 1.0, .jitter = 0.05, .equalizer_taps = 15};
  return p;
}

// What a physical point's Viterbi should run on: its own design, mapped to bits.
Target DesignedTarget(const SweepParameters& parameters, const PlannedPoint& point) {
  const DesignParameters design = PointDesign(parameters, point);
  return BitTarget(DesignEqualizer(design).target, design.target.name);
}

SweepParameters GeneralizedSweepOf(std::vector<double> densities) {
  SweepParameters p = PhysicalSweepOf(std::move(densities));
  p.target = ParseTargetChoice("gpr4");
  p.variants = {{DetectorKind::kViterbi, Precoder::kOff}, {DetectorKind::kViterbi, Precoder::kNrzi}};
  return p;
}

// The sweep's SIMD-lane Viterbi against the chain's own scalar one, chunk by chunk.
void ExpectTheChainsCounts(const SweepParameters& p, const SweepResult& whole) {
  for (std::size_t i = 0; i < whole.points.size(); ++i) {
    const PlannedPoint plan = PlanOf(p, i);
    const PhysicalChain chain(PointDesign(p, plan), plan.variant);
    ChainScratch scratch;
    std::uint64_t errors = 0;
    for (std::uint64_t chunk = 0; chunk < TotalChunks(p); ++chunk) {
      const auto bits = static_cast<std::size_t>(ChunkDataBits(p, chunk));
      chain.Run(p.seed, chunk, bits, scratch);
      for (std::size_t k = 0; k < bits; ++k) errors += scratch.data[k] != scratch.decided[k];
    }
    EXPECT_EQ(whole.points[i].bit_errors, errors) << i;
    EXPECT_EQ(whole.points[i].bits, p.max_bits);
  }
}

// The whole sweep on one thread, checked against two threads, two shards merged, its JSON read back and the
// chain run chunk by chunk; returns the shards.
std::vector<SweepResult> ExpectTheSameCountsEveryWay(const SweepParameters& p, const SweepResult& whole) {
  SweepControl one;
  one.threads = 1;
  SweepControl two;
  two.threads = 2;
  ExpectSameCounts(whole, RunSweep(p, {}, two));
  std::vector<SweepResult> parts{RunSweep(p, {2, 2}, one), RunSweep(p, {1, 2}, one)};
  ExpectSameCounts(whole, MergeShards(parts));
  ExpectSameCounts(whole, ReadResults(ResultsJson(whole)));
  EXPECT_EQ(ReadResults(ResultsJson(whole)).parameters, p);
  ExpectTheChainsCounts(p, whole);
  return parts;
}

SweepResult RunOnOneThread(const SweepParameters& p) {
  SweepControl one;
  one.threads = 1;
  return RunSweep(p, {}, one);
}

TEST(PhysicalSweepTest, PointsRunSnrThenDensityThenVariant) {
  const SweepParameters p = PhysicalSweepOf({1.5, 2.5});
  ASSERT_EQ(PointCount(p), 8u);
  const PlannedPoint fifth = PlanOf(p, 5);
  EXPECT_EQ(fifth.snr_db, 21.0);
  EXPECT_EQ(fifth.user_density, 1.5);
  EXPECT_EQ(fifth.variant, (Variant{DetectorKind::kViterbi, Precoder::kTarget}));
}

TEST(PhysicalSweepTest, CountsAreTheChainsChunkByChunkWhateverThreadsAndShards) {
  const SweepParameters p = PhysicalSweepOf({1.5, 2.5});
  const SweepResult whole = RunOnOneThread(p);
  (void)ExpectTheSameCountsEveryWay(p, whole);
  EXPECT_GT(whole.points[0].bit_errors, 0u);
}

TEST(PhysicalSweepTest, EachPointOfAGeneralizedSweepRunsItsOwnDesign) {
  const SweepParameters p = GeneralizedSweepOf({1.5, 2.5});
  const SweepResult whole = RunOnOneThread(p);
  ASSERT_EQ(whole.points.size(), 8u);
  for (std::size_t i = 0; i < whole.points.size(); ++i) {
    SCOPED_TRACE(i);
    const Target& target = whole.points[i].target;
    EXPECT_EQ(target, DesignedTarget(p, PlanOf(p, i)));
    ASSERT_EQ(target.coefficients.size(), 4u);
    EXPECT_EQ(target.coefficients.front(), 1.0);
    EXPECT_FALSE(target.integer()) << FormatCoefficients(target);
  }
  // Points 0 and 2 differ only in density, points 0 and 4 only in SNR: each has its own design.
  EXPECT_NE(whole.points[0].target, whole.points[2].target);
  EXPECT_NE(whole.points[0].target, whole.points[4].target);
  EXPECT_EQ(whole.points[0].target, whole.points[1].target);  // the precoder changes no design

  std::vector<SweepResult> parts = ExpectTheSameCountsEveryWay(p, whole);
  EXPECT_GT(whole.points[2].bit_errors, 0u);
  parts[1].points[3].target.coefficients[2] += 0.01;
  try {
    (void)MergeShards(parts);
    ADD_FAILURE() << "merged points of different targets";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("point 4's target differs"), std::string::npos) << error.what();
  }

  const std::string csv = ResultsCsv(std::span(&whole, 1));
  EXPECT_NE(csv.find("gpr4,\"" + FormatCoefficients(whole.points[3].target) + "\""), std::string::npos)
      << csv;
}

// The monic MMSE target is the best predictor of what the equalizer leaves, so its residual is near white, as
// the Viterbi's metric assumes, and at Dc = 3, 22 dB half EPR4's (MSE 0.13 against 0.27): fewer errors,
// although its d2min is smaller.
TEST(PhysicalSweepTest, AGeneralizedTargetBeatsEpr4WhereItsDesignIsBetter) {
  SweepParameters p = PhysicalSweepOf({3.0});
  p.snr_db = {22.0};
  p.variants = {{DetectorKind::kViterbi, Precoder::kOff}};
  p.physical->jitter = 0.0;
  p.max_bits = 400'000;
  p.chunk_bits = 8192;
  const SweepResult epr4 = RunSweep(p);
  p.target = ParseTargetChoice("gpr4");
  const SweepResult gpr4 = RunSweep(p);
  SCOPED_TRACE(FormatCoefficients(gpr4.points[0].target));
  EXPECT_GT(gpr4.points[0].bit_errors, 300u);
  EXPECT_LT(3 * gpr4.points[0].bit_errors, 2 * epr4.points[0].bit_errors);
}

TEST(PhysicalSweepTest, RefusesWhatThePhysicalChannelCannotRun) {
  struct Case {
    const char* named;
    void (*spoil)(SweepParameters&);
  };
  const Case cases[] = {
      {"no densities", [](SweepParameters& p) { p.physical->user_densities.clear(); }},
      {"density must be positive", [](SweepParameters& p) { p.physical->user_densities = {0.0}; }},
      {"jitter", [](SweepParameters& p) { p.physical->jitter = -0.1; }},
      {"taps", [](SweepParameters& p) { p.physical->equalizer_taps = 256; }},
      {"rate", [](SweepParameters& p) { p.physical->rate = 0.0; }},
      {"Viterbi only",
       [](SweepParameters& p) {
         p.target = Pr4();
         p.variants = {{DetectorKind::kThreshold, Precoder::kTarget}};
       }},
      {"the ideal channel needs a fixed one",
       [](SweepParameters& p) {
         p = GeneralizedSweepOf({2.0});
         p.physical.reset();
       }},
      {"the target precoder needs integer coefficients",
       [](SweepParameters& p) {
         p = GeneralizedSweepOf({2.0});
         p.variants = {{DetectorKind::kViterbi, Precoder::kTarget}};
       }},
      {"3 to 7",
       [](SweepParameters& p) {
         p = GeneralizedSweepOf({2.0});
         p.target.generalized_length = 8;
       }},
  };
  for (const Case& c : cases) {
    SweepParameters p = PhysicalSweepOf({2.0});
    c.spoil(p);
    try {
      CheckSweepParameters(p);
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

// What a file says of its points' targets is checked like the rest of it: a generalized point's must be
// there, monic and of the sweep's length; a fixed target's point may leave it out (older files) but not
// change it.
TEST(PhysicalSweepTest, ReadingChecksEachPointsTarget) {
  SweepParameters p = GeneralizedSweepOf({2.0});
  p.max_bits = 4096;
  const json generalized = json::parse(ResultsJson(RunSweep(p)));
  p = PhysicalSweepOf({2.0});
  p.max_bits = 4096;
  const json fixed = json::parse(ResultsJson(RunSweep(p)));
  struct Case {
    const char* what;
    const json& file;
    std::function<void(json&)> spoil;
    const char* said;
  };
  // A generalized sweep names its target and leaves the coefficients to its points; older files held 1
  // followed by zeros there, and still read.
  EXPECT_EQ(generalized["parameters"]["target"], json({{"name", "gpr4"}}));
  json older_shape = generalized;
  older_shape["parameters"]["target"]["coefficients"] = {1, 0, 0, 0};
  EXPECT_EQ(ReadResults(older_shape.dump()).parameters, ReadResults(generalized.dump()).parameters);
  const Case cases[] = {
      {"missing", generalized, [](json& j) { j["points"][1].erase("target_coefficients"); },
       "points[1].target_coefficients is missing"},
      {"not monic", generalized, [](json& j) { j["points"][0]["target_coefficients"][0] = 0.5; },
       "is not a monic target of 4 coefficients"},
      {"too short", generalized, [](json& j) { j["points"][0]["target_coefficients"].erase(3); },
       "is not a monic target of 4 coefficients"},
      {"in words", generalized, [](json& j) { j["points"][0]["target_coefficients"][2] = "half"; },
       "target_coefficients[2] is not a number"},
      {"out of range", generalized, [](json& j) { j["points"][0]["target_coefficients"][1] = 9; },
       "out of range"},
      {"another shape", generalized,
       [](json& j) {
         j["parameters"]["target"]["coefficients"] = {1, 0, 0, 0, 0};
       },
       "the shape older files of gpr4 held"},
      {"another name", generalized, [](json& j) { j["parameters"]["target"]["name"] = "gpr5"; },
       "is not gpr4, the generalized target of the sweep"},
      {"a fixed target changed", fixed, [](json& j) { j["points"][0]["target_coefficients"][1] = 0.5; },
       "is not the sweep's target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json spoiled = c.file;
    c.spoil(spoiled);
    try {
      (void)ReadResults(spoiled.dump());
      ADD_FAILURE() << "read without a word";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
  }
  json older = fixed;
  for (json& point : older["points"]) point.erase("target_coefficients");
  EXPECT_EQ(ReadResults(older.dump()).points[3].target, Epr4());
}

}  // namespace
}  // namespace vorlund::lab

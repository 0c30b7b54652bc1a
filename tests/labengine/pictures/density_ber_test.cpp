/*
 * Checks how BER measurements over densities become a verdict on targets. DensityBerSweeps turns
 * one parameter set into sweeps, JudgeDensity weighs the interval estimates of one density, and
 * JudgeDensities does so for a grid of point results indexed by target first and density second.
 * The verdicts speak of targets by their position in the input, so the order of the lists carries
 * through from the request to the answer. The last test holds the refusals, which come as
 * InputError.
 */
#include "labengine/pictures/density_ber.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

// Wraps the estimate in an optional so that it can stand in one list with a target that has no
// measurement. The interval is given as lower bound, then upper.
std::optional<BerEstimate> Est(double ber, double lower, double upper) {
  return BerEstimate{ber, {lower, upper}};
}

// The best target is named only where its interval stands clear of every other's; where they overlap the
// verdict lists every target that could still be best, and a density missing a target has none.
TEST(DensityBerVerdict, NamesTheBestOnlyWhereTheIntervalsStandApart) {
  const auto none = std::optional<BerEstimate>();
  const struct Case {
    const char* what;
    std::vector<std::optional<BerEstimate>> estimates;
    // Indices into estimates, the lowest BER first.
    std::vector<std::size_t> contenders;
  } cases[] = {
      {"apart: the lower BER wins", {Est(1e-3, 8e-4, 1.2e-3), Est(1e-4, 8e-5, 1.2e-4)}, {1}},
      {"a third far off stays out of the tie",
       {Est(1e-3, 5e-4, 2e-3), Est(1.5e-3, 9e-4, 3e-3), Est(1e-2, 9e-3, 1.1e-2)},
       {0, 1}},
      {"the lowest listed first", {Est(2e-3, 1e-3, 4e-3), Est(1e-3, 5e-4, 2e-3)}, {1, 0}},
      {"intervals that touch overlap", {Est(1e-3, 5e-4, 2e-3), Est(4e-3, 2e-3, 8e-3)}, {0, 1}},
      {"two without errors cannot be told apart", {Est(0, 0, 3.7e-6), Est(0, 0, 1e-5)}, {0, 1}},
      {"no errors below a measured BER", {Est(1e-4, 8e-5, 1.2e-4), Est(0, 0, 3.7e-6)}, {1}},
      {"a lucky estimate with a wide interval does not win outright",
       {Est(1e-4, 8e-5, 1.2e-4), Est(5e-5, 1e-6, 3e-4)},
       {1, 0}},
      {"one target is its own best", {Est(0.1, 0.05, 0.2)}, {0}},
      {"a target not measured: no verdict", {Est(1e-3, 8e-4, 1.2e-3), none}, {}},
      {"no targets: no verdict", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BerVerdict verdict = JudgeDensity(c.estimates);
    // Order counts here, not just membership: with BERs 2e-3 and 1e-3 and overlapping intervals
    // the list must read 1, 0.
    EXPECT_EQ(verdict.contenders, c.contenders);
    // An empty list leaves both flags false, so "no verdict" differs from "undecided", which needs
    // two contenders or more.
    EXPECT_EQ(verdict.decided(), c.contenders.size() == 1);
    EXPECT_EQ(verdict.undecided(), c.contenders.size() > 1);
  }
}

// Each density is judged from its own column of points, and a point that never ran leaves it open.
TEST(DensityBerVerdict, JudgesEachDensityFromItsColumn) {
  // With one wrong bit per event the squares add up to the error count: 10 events give 10 times 1
  // squared, which is 10. The three counters must agree in this way for the point to describe
  // independent errors.
  const auto point = [](std::uint64_t bits, std::uint64_t errors) {
    PointResult p;
    p.bits = bits;
    p.bit_errors = errors;
    p.event_error_squares = errors;  // single-bit events
    p.histogram.events = errors;
    return std::optional<PointResult>(p);
  };
  // Rows are targets, columns densities. Column 0 compares 1e-5 with 1e-3, far apart. Column 1
  // compares 5e-3 with 5.2e-3: the counts 500 and 520 differ by less than their own spread of
  // about 22, so both stay. Column 2 lacks the first target and gets no contenders, although the
  // second has a result.
  const std::vector<std::vector<std::optional<PointResult>>> points = {
      {point(1'000'000, 10), point(100'000, 500), std::nullopt},
      {point(1'000'000, 1000), point(100'000, 520), point(1'000, 1)},
  };
  const std::vector<BerVerdict> verdicts = JudgeDensities(points);
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[0].contenders, std::vector<std::size_t>({0}));
  EXPECT_EQ(verdicts[1].contenders, std::vector<std::size_t>({0, 1}));
  EXPECT_TRUE(verdicts[2].contenders.empty());
}

// Each target's sweep is the command line's physical sweep: its densities at the head SNR, the Viterbi
// with the target's precoder, or none with a generalized target designed at each point.
TEST(DensityBerSweeps, OneCommandLineSweepPerTarget) {
  // The stopping limits differ from one another, 30, 20 and 50'000, so a limit copied into the
  // wrong field shows up below.
  const DensityBerParameters parameters{.user_densities = {1.5, 2.5},
                                        .targets = {ParseTargetChoice("pr4"), ParseTargetChoice("gpr4")},
                                        .jitter = 0.03,
                                        .head_snr_db = 22.0,
                                        .equalizer_taps = 11,
                                        .seed = 7,
                                        .min_errors = 30,
                                        .min_events = 20,
                                        .max_bits = 50'000};
  const std::vector<SweepParameters> sweeps = DensityBerSweeps(parameters);
  ASSERT_EQ(sweeps.size(), 2u);
  const struct {
    TargetChoice target;
    Precoder precoder;
  } wanted[] = {{Pr4(), Precoder::kTarget}, {ParseTargetChoice("gpr4"), Precoder::kOff}};
  for (std::size_t t = 0; t < sweeps.size(); ++t) {
    SCOPED_TRACE(t);
    const SweepParameters& s = sweeps[t];
    EXPECT_EQ(s.target, wanted[t].target);
    EXPECT_EQ(s.variants, std::vector<Variant>({{DetectorKind::kViterbi, wanted[t].precoder}}));
    EXPECT_EQ(s.snr_db, std::vector<double>({22.0}));
    EXPECT_EQ(s.seed, 7u);
    EXPECT_EQ(s.min_errors, 30u);
    EXPECT_EQ(s.min_events, 20u);
    EXPECT_EQ(s.max_bits, 50'000u);
    ASSERT_TRUE(s.physical.has_value());
    EXPECT_EQ(s.physical->user_densities, parameters.user_densities);
    EXPECT_EQ(s.physical->jitter, 0.03);
    EXPECT_EQ(s.physical->equalizer_taps, 11);
    // The parameters above name no rate, so this pins the value a sweep gets without one.
    EXPECT_EQ(s.physical->rate, 1.0);
  }
}

TEST(DensityBerSweeps, RefusesWhatCannotRun) {
  const DensityBerParameters good{.user_densities = {2.0}, .targets = {ParseTargetChoice("epr4")}};
  // The unspoiled parameters must pass first; otherwise a throw in the cases below would not show
  // that the spoiled field caused it.
  ASSERT_NO_THROW(DensityBerSweeps(good));
  // Each case spoils one field of a fresh copy. NaN has its own case because comparisons such as
  // less-than are false for it, so a plain range check can let it through.
  const struct {
    const char* what;
    void (*spoil)(DensityBerParameters&);
  } cases[] = {
      {"no densities", [](DensityBerParameters& p) { p.user_densities.clear(); }},
      {"no targets", [](DensityBerParameters& p) { p.targets.clear(); }},
      {"a negative density", [](DensityBerParameters& p) { p.user_densities = {-1.0}; }},
      {"no bits", [](DensityBerParameters& p) { p.max_bits = 0; }},
      {"a NaN head SNR",
       [](DensityBerParameters& p) { p.head_snr_db = std::numeric_limits<double>::quiet_NaN(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DensityBerParameters parameters = good;
    c.spoil(parameters);
    EXPECT_THROW(DensityBerSweeps(parameters), InputError);
  }
}

}  // namespace
}  // namespace vorlund::lab

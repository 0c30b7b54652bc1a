/*
 * Checks the numbers behind several pictures against values worked out by hand or by closed form.
 * The first tests cover a target's spectral nulls and levels, trellis paths and theory curves,
 * which follow from the target's coefficients, the precoder and the SNR. The rest build a head
 * picture from design parameters and compare its curves with the design stored in the same
 * picture, so curves and design must come from one set of parameters. Exact comparisons are used
 * where the values are exact in binary or come from the same formula, tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "labengine/detect/theory.h"
#include "labengine/model/noise.h"
#include "labengine/model/target.h"
#include "labengine/physical/channel.h"
#include "labengine/physical/power_density.h"
#include "labengine/physical/pulse.h"
#include "labengine/pictures/ber_curves.h"
#include "labengine/pictures/head.h"
#include "labengine/pictures/levels.h"
#include "labengine/pictures/response_nulls.h"
#include "labengine/pictures/trellis_paths.h"

namespace vorlund::lab {
namespace {

struct NullCase {
  // Coefficients of rising powers of D, so {1, 1, -1, -1} is 1 + D - D^2 - D^3.
  std::vector<double> coefficients;
  std::vector<SpectrumNull> nulls;  // from the factors of h(D): (1 - D) vanishes at DC, (1 + D) at 1/(2T)
};

// On the unit circle D = e^(-j 2 pi f), so a factor's zero gives its frequency: D = 1 is f = 0, D
// = -j is f = 0.25 and D = -1 is f = 0.5. A factor's power is the null's order, and nulls are
// listed by rising frequency.
class Nulls : public testing::TestWithParam<NullCase> {};

TEST_P(Nulls, AtTheFactorsZerosWithTheirMultiplicity) {
  const NullCase& c = GetParam();
  const std::vector<SpectrumNull> found = SpectrumNulls(MakeTarget(c.coefficients));
  // A wrong count must stop the test here, because the loop indexes both lists together.
  ASSERT_EQ(found.size(), c.nulls.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(found[i].frequency, c.nulls[i].frequency, 1e-9);
    EXPECT_EQ(found[i].order, c.nulls[i].order) << "at f = " << found[i].frequency;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Nulls,
                         testing::Values(NullCase{{1, -1}, {{0.0, 1}}},                   // 1 - D
                                         NullCase{{1, 0, -1}, {{0.0, 1}, {0.5, 1}}},      // (1 - D)(1 + D)
                                         NullCase{{1, 1, -1, -1}, {{0.0, 1}, {0.5, 2}}},  // (1 - D)(1 + D)^2
                                         NullCase{{1, 2, 0, -2, -1},
                                                  {{0.0, 1}, {0.5, 3}}},          // (1 - D)(1 + D)^3
                                         NullCase{{1, 0, 1}, {{0.25, 1}}},        // 1 + D^2: zeros at D = ±j
                                         NullCase{{1, 0, 2, 0, 1}, {{0.25, 2}}},  // (1 + D^2)^2
                                         NullCase{{2, 1}, {}}));                  // |2 + e^-jw| >= 1: no null

// A magnitude of 0 has a logarithm of minus infinity and 1e-9 gives -180 dB; both come out as the
// floor of -60. A magnitude of 0.1 gives -20 dB, above the floor, and is left alone.
TEST(MagnitudeDb, TwentyLogTenAboveTheFloor) {
  const std::vector<double> magnitude{0.0, 1e-9, 0.1, 1.0, 2.0};
  const std::vector<double> db = MagnitudeDb(magnitude, -60.0);
  EXPECT_EQ(db[0], -60.0);
  EXPECT_EQ(db[1], -60.0);
  EXPECT_NEAR(db[2], -20.0, 1e-12);
  EXPECT_NEAR(db[3], 0.0, 1e-12);
  EXPECT_NEAR(db[4], 6.0206, 1e-4);
}

struct LevelCase {
  Target target;
  Precoder precoder;
  std::vector<double> levels;
  // Empty where the slicer has no way to read this target through this precoder.
  std::vector<double> thresholds;
};

// PR4 adds any choice of 1, 0 and -1, which gives 0, 1, -1 and 0 again: three distinct levels in
// rising order, with thresholds halfway at -0.5 and 0.5.
TEST(Levels, EverySubsetSumAndTheSlicersMidpoints) {
  const LevelCase cases[] = {
      {Pr4(), Precoder::kTarget, {-1, 0, 1}, {-0.5, 0.5}},
      {Pr4(), Precoder::kOff, {-1, 0, 1}, {-0.5, 0.5}},
      {Pr4(), Precoder::kNrzi, {-1, 0, 1}, {}},  // the slicer reads PR4 through its own precoder only
      {Dicode(), Precoder::kTarget, {-1, 0, 1}, {-0.5, 0.5}},
      {Epr4(), Precoder::kTarget, {-2, -1, 0, 1, 2}, {}},  // no threshold detector
      {E2pr4(), Precoder::kTarget, {-3, -2, -1, 0, 1, 2, 3}, {}},
      {MakeTarget({2, 1}), Precoder::kOff, {0, 1, 2, 3}, {}},
      {MakeTarget({1, -0.5}), Precoder::kNrzi, {-0.5, 0, 0.5, 1}, {}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.target.name);
    const Trellis trellis(c.target, c.precoder);
    // Exact comparison of doubles holds because these levels are whole numbers and halves, which
    // binary represents without rounding.
    EXPECT_EQ(NoiselessLevels(trellis), c.levels);
    EXPECT_EQ(SlicerThresholds(trellis), c.thresholds);
  }
}

struct SpanCase {
  const char* what;
  std::vector<int> truth;
  std::vector<int> decided;
  // Pairs of indices into the paths: the last state they share before parting and the first they
  // share again.
  std::vector<PathSpan> spans;
};

// With states differing at indices 2 and 3 the span is {1, 4}, since both ends are shared states.
// Paths that have not met when they run out end the span at the last index, 3 for a path of four
// states, although the states there still differ.
TEST(TrellisPaths, SpansRunFromTheStepThePathsPartToTheStepTheyMeet) {
  const SpanCase cases[] = {
      {"the same path", {0, 1, 2, 1}, {0, 1, 2, 1}, {}},
      {"apart at steps 2 and 3", {0, 1, 2, 1, 0}, {0, 1, 3, 3, 0}, {{1, 4}}},
      {"two events", {0, 1, 0, 1, 0, 1, 0}, {0, 2, 0, 1, 0, 3, 0}, {{0, 2}, {4, 6}}},
      {"apart to the end", {0, 1, 2, 3}, {0, 1, 0, 0}, {{1, 3}}},
  };
  for (const SpanCase& c : cases) EXPECT_EQ(DivergentSpans(c.truth, c.decided), c.spans) << c.what;
}

TEST(TrellisPaths, StatesHoldTheLastWrittenBitsNewestFirst) {
  const std::vector<std::uint8_t> written{1, 0, 1, 1};
  // Four written bits visit five states, starting from 0. The newest bit is the lowest: after 1
  // the state is 1, a 0 shifts it to 2, the next 1 gives 5, cut to two bits as 1, and the last 1
  // gives 3.
  EXPECT_EQ(StatesAlong(written, Trellis(Pr4(), Precoder::kOff)), (std::vector<int>{0, 1, 2, 1, 3}));
}

TEST(TheoryCurves, OnePerWantedVariantThatRunsAndTheBound) {
  const std::vector<Target> targets{Pr4(), Epr4()};
  const std::vector<Variant> variants{{DetectorKind::kThreshold, Precoder::kTarget},
                                      {DetectorKind::kViterbi, Precoder::kTarget}};
  // Twelve steps from 6 to 18 dB make 13 points 1 dB apart, so points[4] used below is 10 dB.
  const std::vector<TheoryCurve> curves = TheoryCurves(targets, variants, 6.0, 18.0, 12);
  // PR4: Viterbi, threshold, bound; EPR4: Viterbi and bound (no threshold detector).
  ASSERT_EQ(curves.size(), 5u);
  for (const TheoryCurve& curve : curves) {
    ASSERT_EQ(curve.points.size(), 13u);
    EXPECT_EQ(curve.points.front().snr_db, 6.0);
    EXPECT_EQ(curve.points.back().snr_db, 18.0);
    EXPECT_EQ(curve.distance.has_value(), curve.kind == CurveKind::kDominantEvents);
  }
  // The threshold curve comes second although its variant is listed first: curves follow the
  // picture's own order, not that of the request.
  EXPECT_EQ(curves[1].kind, CurveKind::kThresholdExact);
  EXPECT_EQ(curves[1].points[4].ber, ThresholdBerExact(Pr4(), SigmaFromSnrDb(10.0)));
  // PR4's bound: sum h^2 = 2, so Q(sqrt 2 / (2 sigma)).
  EXPECT_DOUBLE_EQ(curves[2].points[4].ber, GaussianQ(std::sqrt(2.0) / (2.0 * SigmaFromSnrDb(10.0))));
  EXPECT_EQ(curves[3].target_index, 1u);
  EXPECT_EQ(curves[3].kind, CurveKind::kDominantEvents);
}

// The equalized symbol response is the design's aim: at the design's delay it follows the target closely at
// a density the equalizer handles well, and the dibit is the transition minus its copy a bit later.
TEST(HeadPicture, EqualizedResponseFollowsTheTargetAtTheDelay) {
  DesignParameters parameters;
  parameters.channel.density = 2.0;
  // At such a high head SNR noise hardly pulls on the design, so what remains between response and
  // target is mostly the equalizer's misfit.
  parameters.channel.head_snr_db = 60.0;
  const HeadPicture picture = MakeHeadPicture(parameters);
  const Design& design = picture.design;
  ASSERT_EQ(design.target.size(), 3u);  // PR4
  for (std::size_t j = 0; j < design.target.size(); ++j) {
    // The response is stored from first_symbol on, so a symbol time becomes an index by
    // subtracting it: with first_symbol -5, a delay of 10 would be entry 15.
    const auto at = static_cast<std::size_t>(design.delay - picture.first_symbol) + j;
    EXPECT_NEAR(picture.equalized[at], design.target[j], 0.05) << "g" << j;
  }
  for (std::size_t i = 0; i < picture.time.size(); i += 17)
    EXPECT_DOUBLE_EQ(picture.dibit[i], LorentzianTransition(2.0, picture.time[i]) -
                                           LorentzianTransition(2.0, picture.time[i] - 1.0));
}

// Closed forms of |H|^2 on a grid from 0 to 1/2: a delta is flat, 1 - D is 2 - 2 cos w, PR4 2 - 2 cos 2w.
TEST(PowerDensity, MatchesClosedFormsOfSmallFilters) {
  // The density is the variance times |H|^2. The variances differ from case to case, so a factor
  // left out shows up: PR4 at w = pi / 2 must give 2 * (2 - 2 cos pi) = 8.
  const struct {
    const char* what;
    std::vector<double> response;
    double variance;
    double (*expected)(double omega);
  } cases[] = {
      {"delta", {1.0}, 0.5, [](double) { return 0.5; }},
      {"1 - D", {1.0, -1.0}, 1.0, [](double w) { return 2.0 - 2.0 * std::cos(w); }},
      {"PR4", {1.0, 0.0, -1.0}, 2.0, [](double w) { return 2.0 * (2.0 - 2.0 * std::cos(2.0 * w)); }},
  };
  for (const auto& c : cases) {
    const std::vector<double> density = PowerDensity(c.response, c.variance, 9);
    ASSERT_EQ(density.size(), 9u) << c.what;
    // Nine points from f = 0 to 1/2 are 1/16 apart, and w = 2 pi f turns point k into pi k / 8.
    for (int k = 0; k < 9; ++k)
      EXPECT_NEAR(density[static_cast<std::size_t>(k)], c.expected(std::numbers::pi * k / 8.0), 1e-12)
          << c.what << " at f = " << k / 16.0;
  }
  // A single point cannot hold both ends of the range, so the answer is an empty list.
  EXPECT_TRUE(PowerDensity(std::vector<double>{1.0}, 1.0, 1).empty());
}

// Parseval: twice the integral from 0 to 1/2 of the equalized noise's density is sigma^2 sum f_i^2, the
// design's noise MSE, and without jitter the residual interference's is the interference MSE. The trapezoid
// rule on the whole period is exact for these trigonometric polynomials.
TEST(HeadPicture, PowerDensitiesIntegrateToTheDesignsMseParts) {
  // The last case has jitter, and there only the noise integrals are checked, because the
  // interference identity holds without jitter.
  const struct {
    double density;
    double jitter;
    const char* target;
    int taps;
  } cases[] = {{1.0, 0.0, "pr4", 21}, {2.0, 0.0, "epr4", 15}, {3.0, 0.0, "gpr5", 31}, {2.5, 0.05, "pr4", 21}};
  for (const auto& c : cases) {
    DesignParameters parameters;
    parameters.channel.density = c.density;
    parameters.channel.jitter = c.jitter;
    parameters.equalizer_taps = c.taps;
    parameters.target = ParseTargetChoice(c.target);
    const HeadPicture picture = MakeHeadPicture(parameters);
    const auto integral = [&picture](const std::vector<double>& density) {
      const std::size_t last = density.size() - 1;
      // The two end points get half weight as in the trapezoid rule, and the factor 2 on return
      // adds the mirrored negative frequencies. The step is taken from the first two frequencies,
      // so the grid must be even.
      double sum = 0.5 * (density.front() + density.back());
      for (std::size_t k = 1; k < last; ++k) sum += density[k];
      return 2.0 * sum * (picture.frequency[1] - picture.frequency[0]);
    };
    SCOPED_TRACE(std::string(c.target) + " at density " + std::to_string(c.density));
    ASSERT_EQ(picture.frequency.size(), picture.noise_density.size());
    EXPECT_DOUBLE_EQ(picture.frequency.back(), 0.5);
    const PhysicalChannel channel(parameters.channel);
    double taps_power = 0.0;
    for (const double f : picture.design.equalizer) taps_power += f * f;
    // Computed here from the channel's sigma and the equalizer's taps, independently of the noise
    // MSE stored in the design, which the next check uses. Together they show that density, taps
    // and stored MSE agree.
    EXPECT_NEAR(integral(picture.noise_density), channel.sigma() * channel.sigma() * taps_power,
                1e-9 * picture.design.noise_mse);
    EXPECT_NEAR(integral(picture.noise_density), picture.design.noise_mse, 1e-9 * picture.design.noise_mse);
    if (c.jitter == 0.0) {
      // The tolerance scales with the whole MSE, not with the interference part, which can be so
      // small that a relative bound on it would only measure rounding.
      EXPECT_NEAR(integral(picture.interference_density), picture.design.interference_mse,
                  1e-6 * picture.design.mse);
    }
  }
}

// The learning curve starts at the target's power (zero taps) and settles near the design's MSE.
TEST(HeadPicture, LmsCurveFallsFromTheTargetsPowerToNearTheMmse) {
  for (const char* target : {"pr4", "epr4"}) {
    DesignParameters parameters;
    parameters.channel.density = 2.0;
    parameters.target = ParseTargetChoice(target);
    const HeadPicture picture = MakeHeadPicture(parameters);
    SCOPED_TRACE(target);
    // One entry per window of symbols, so the first entry already averages over a stretch in which
    // the taps have begun to adapt.
    ASSERT_EQ(picture.lms_error.size(), kHeadLmsSymbols / kHeadLmsWindow);
    double power = 0.0;
    for (const double g : picture.design.target) power += g * g;
    // The error with zero taps is the target itself, with power 1 + 1 = 2 for PR4 and 4 for EPR4.
    // The first window may fall below that as the taps learn, hence the bound at 0.3 of it, 0.6
    // and 1.2.
    EXPECT_GT(picture.lms_error.front(), 0.3 * power);
    double tail = 0.0;
    // Averages the last fifth of the curve, since a single window fluctuates too much to be
    // compared with the MSE.
    const std::size_t last = picture.lms_error.size() / 5;
    for (std::size_t i = picture.lms_error.size() - last; i < picture.lms_error.size(); ++i)
      tail += picture.lms_error[i] / static_cast<double>(last);
    // The lower bound leaves room for the chance spread of a finite average around the minimum,
    // the upper one for the extra error that LMS keeps because its taps go on moving with the
    // noisy gradient.
    EXPECT_GT(tail, 0.9 * picture.design.mse);
    EXPECT_LT(tail, 1.25 * picture.design.mse);
  }
}

}  // namespace
}  // namespace vorlund::lab

/*
 * Checks the conversions between an SNR in dB and the noise sigma, for the definitions based on a
 * target and for the head SNR based on a pulse energy. Expected values are worked out from the
 * formulas, so an error made alike in both directions cannot cancel out. A round trip then covers
 * more targets and levels, and the last test covers names and refused input.
 */
#include "labengine/model/snr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

// sigma of each definition written out from its formula, not from the code's offsets.
TEST(SnrTest, EachDefinitionGivesItsFormulasSigma) {
  struct Case {
    SnrDefinition definition;
    Target target;
    double snr_db;
    double sigma;
  };
  const Case cases[] = {
      {SnrDefinition::kUnit, Pr4(), 20.0, 0.1},                         // 1/sigma^2 = 100
      {SnrDefinition::kBipolar, Pr4(), 20.0, 0.05},                     // 1/(2 sigma)^2 = 100
      {SnrDefinition::kEnergy, Pr4(), 20.0, std::sqrt(2.0 / 100.0)},    // sum h^2 = 2
      {SnrDefinition::kEnergy, E2pr4(), 10.0, std::sqrt(10.0 / 10.0)},  // sum h^2 = 10
      {SnrDefinition::kEnergy, MakeTarget({1, -0.09, -0.68}), 0.0, std::sqrt(1.4705)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SnrDefinitionName(c.definition)) + " " + c.target.name);
    // Both directions are held to the same hand-derived pair, which a round trip alone would not
    // do.
    EXPECT_NEAR(SigmaFromSnr(c.snr_db, c.definition, c.target), c.sigma, 1e-12);
    EXPECT_NEAR(SnrFromSigma(c.sigma, c.definition, c.target), c.snr_db, 1e-9);
  }
  // 1/(2 sigma)^2 is a quarter of 1/sigma^2, and 10 log10(1/4) is -6.0206 dB.
  EXPECT_NEAR(SnrOffsetDb(SnrDefinition::kBipolar, Pr4()), -6.0206, 1e-4);
}

TEST(SnrTest, ConversionsRoundTrip) {
  for (const SnrDefinition definition : kSnrDefinitions)
    for (const Target& target : {Dicode(), E2pr4(), MakeTarget({0.3, 1, -0.5})})
      for (const double snr_db : {-10.0, 0.0, 7.25, 40.0}) {
        SCOPED_TRACE(std::string(SnrDefinitionName(definition)) + " " + target.name + " " +
                     std::to_string(snr_db));
        EXPECT_NEAR(SnrFromSigma(SigmaFromSnr(snr_db, definition, target), definition, target), snr_db, 1e-9);
      }
}

TEST(SnrTest, UnitIsTheOldConventionBitForBit) {
  // Equality without tolerance: even a reordering of the arithmetic that changes the last bit
  // fails.
  for (const double snr_db : {3.0, 10.0, 13.5})
    EXPECT_EQ(SigmaFromSnr(snr_db, SnrDefinition::kUnit, Pr4()), SigmaFromSnrDb(snr_db));
}

// sigma = sqrt(N0 / 2), N0 = Et / 10^(SNR / 10), written out for the Lorentzian head at Dc = 2.5.
TEST(SnrTest, HeadSnrGivesItsFormulasSigma) {
  const double energy = 3.14159265358979 * 2.5 / 4.0;
  struct Case {
    double snr_db;
    double sigma;
  };
  // The energy is about 1.9635. In the last case sigma = 1 means N0 = 2, so the SNR is 10
  // log10(1.9635 / 2), about -0.08 dB.
  const Case cases[] = {
      {24.0, std::sqrt(energy / std::pow(10.0, 2.4) / 2.0)},
      {0.0, std::sqrt(energy / 2.0)},
      {10.0 * std::log10(energy / 2.0), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snr_db);
    EXPECT_NEAR(SigmaFromHeadSnr(c.snr_db, energy), c.sigma, 1e-12);
    EXPECT_NEAR(HeadSnrFromSigma(c.sigma, energy), c.snr_db, 1e-9);
  }
  const double infinity = std::numeric_limits<double>::infinity();
  // Plus infinity is a valid head SNR and means no noise, with sigma exactly 0, and 0 converts
  // back to infinity. The definitions based on a target refuse both, as the next test shows.
  EXPECT_EQ(SigmaFromHeadSnr(infinity, energy), 0.0);
  EXPECT_EQ(HeadSnrFromSigma(0.0, energy), infinity);
}

TEST(SnrTest, RefusesWhatIsNoSnrNamingTheProblem) {
  for (const SnrDefinition definition : kSnrDefinitions)
    EXPECT_EQ(ParseSnrDefinition(SnrDefinitionName(definition)), definition);
  struct Case {
    std::function<void()> call;
    const char* named;
  };
  // At -7000 dB the unit sigma would be 10^(7000/20) = 10^350, beyond the largest double, so the
  // call must refuse rather than return infinity. Minus infinity gets its own message, apart from
  // "too low".
  const Case cases[] = {
      {[] { (void)ParseSnrDefinition("Eb/N0"); }, "Eb/N0"},
      {[] { (void)SigmaFromSnr(std::nan(""), SnrDefinition::kEnergy, Pr4()); }, "not a number"},
      {[] { (void)SigmaFromSnr(std::numeric_limits<double>::infinity(), SnrDefinition::kBipolar, Pr4()); },
       "infinite"},
      {[] { (void)SigmaFromSnr(-7000.0, SnrDefinition::kUnit, Pr4()); }, "too low"},
      {[] { (void)SnrFromSigma(0.0, SnrDefinition::kUnit, Pr4()); }, "positive"},
      {[] { (void)SigmaFromHeadSnr(std::nan(""), 1.0); }, "not a number"},
      {[] { (void)SigmaFromHeadSnr(-std::numeric_limits<double>::infinity(), 1.0); }, "minus infinity"},
      {[] { (void)SigmaFromHeadSnr(-7000.0, 1.0); }, "too low"},
      {[] { (void)SigmaFromHeadSnr(24.0, 0.0); }, "energy"},
      {[] { (void)HeadSnrFromSigma(-1.0, 1.0); }, "non-negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorlund::lab

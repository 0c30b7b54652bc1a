/*
 * Converts between SNR in dB and noise sigma along two routes. The first takes the three
 * definitions, reduces each to the unit one by an offset in dB and accepts finite values only. The
 * second is for the head SNR, rests on a transition's energy and lets an infinite SNR stand for
 * sigma 0.
 */
#include "labengine/model/snr.h"

#include <cmath>
#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {

std::string_view SnrDefinitionName(SnrDefinition definition) {
  switch (definition) {
    case SnrDefinition::kUnit:
      return "unit";
    case SnrDefinition::kBipolar:
      return "bipolar";
    case SnrDefinition::kEnergy:
      break;
  }
  return "energy";
}

std::string_view SnrDefinitionFormula(SnrDefinition definition) {
  switch (definition) {
    case SnrDefinition::kUnit:
      return "10 log10(1/sigma^2), bits 0/1";
    case SnrDefinition::kBipolar:
      return "10 log10(1/(2 sigma)^2), symbols +-1";
    case SnrDefinition::kEnergy:
      break;
  }
  return "10 log10(sum h^2/sigma^2), bits 0/1";
}

SnrDefinition ParseSnrDefinition(std::string_view text) {
  for (const SnrDefinition definition : kSnrDefinitions)
    if (SnrDefinitionName(definition) == text) return definition;
  throw InputError("unknown SNR definition \"" + std::string(text) + "\": use unit, bipolar or energy");
}

// What to add to a unit SNR to express the same sigma under the given definition: about -6.02 dB
// for bipolar, and for energy about +3.01 dB when sum h^2 is 2.
double SnrOffsetDb(SnrDefinition definition, const Target& target) {
  switch (definition) {
    case SnrDefinition::kUnit:
      return 0.0;
    case SnrDefinition::kBipolar:
      return -20.0 * std::log10(2.0);
    case SnrDefinition::kEnergy:
      break;
  }
  return 10.0 * std::log10(target.energy());
}

void CheckSnrDb(double snr_db) {
  if (std::isnan(snr_db)) throw InputError("an SNR is not a number");
  if (std::isinf(snr_db)) throw InputError("an SNR is infinite");
}

double SigmaFromSnrDb(double snr_db) {
  CheckSnrDb(snr_db);
  // Sigma is an amplitude, hence 20 and not 10: 20 dB gives 0.1. A very negative SNR overflows to
  // infinity, which the next line refuses.
  const double sigma = std::pow(10.0, -snr_db / 20.0);
  if (std::isinf(sigma)) throw InputError("an SNR of " + std::to_string(snr_db) + " dB is too low");
  return sigma;
}

double SnrDbFromSigma(double sigma) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(sigma > 0.0) || std::isinf(sigma)) throw InputError("a noise sigma must be positive and finite");
  return -20.0 * std::log10(sigma);
}

double SigmaFromSnr(double snr_db, SnrDefinition definition, const Target& target) {
  CheckSnrDb(snr_db);
  // The unit definition stays exactly SigmaFromSnrDb, so its sweeps keep their counts bit for bit.
  if (definition == SnrDefinition::kUnit) return SigmaFromSnrDb(snr_db);
  // The offset is taken off to get back to the unit SNR: 16 dB by energy with sum h^2 = 2 is about
  // 12.99 dB, so sigma is about 0.224.
  return SigmaFromSnrDb(snr_db - SnrOffsetDb(definition, target));
}

double SnrFromSigma(double sigma, SnrDefinition definition, const Target& target) {
  return SnrDbFromSigma(sigma) + SnrOffsetDb(definition, target);
}

namespace {

void CheckTransitionEnergy(double transition_energy) {
  if (!(transition_energy > 0.0) || std::isinf(transition_energy))
    throw InputError("a transition's energy must be positive and finite");
}

}  // namespace

// Takes the noise density n0 from the energy and the SNR, then sigma^2 = n0 / 2: energy 2 at 20 dB
// gives n0 = 0.02 and sigma = 0.1.
double SigmaFromHeadSnr(double head_snr_db, double transition_energy) {
  CheckTransitionEnergy(transition_energy);
  if (std::isnan(head_snr_db)) throw InputError("the head SNR is not a number");
  if (head_snr_db == -HUGE_VAL) throw InputError("the head SNR is minus infinity");
  // Plus infinity means no noise, and HeadSnrFromSigma maps 0 back to it.
  if (head_snr_db == HUGE_VAL) return 0.0;
  const double n0 = transition_energy * std::pow(10.0, -head_snr_db / 10.0);
  const double sigma = std::sqrt(n0 / 2.0);
  if (std::isinf(sigma)) throw InputError("a head SNR of " + std::to_string(head_snr_db) + " dB is too low");
  return sigma;
}

double HeadSnrFromSigma(double sigma, double transition_energy) {
  CheckTransitionEnergy(transition_energy);
  if (!(sigma >= 0.0) || std::isinf(sigma)) throw InputError("a noise sigma must be non-negative and finite");
  // Returned before the division below, which would otherwise divide by zero.
  if (sigma == 0.0) return HUGE_VAL;
  return 10.0 * std::log10(transition_energy / (2.0 * sigma * sigma));
}

}  // namespace vorlund::lab

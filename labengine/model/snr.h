#pragma once

#include <array>
#include <string_view>

#include "labengine/model/target.h"

namespace vorlund::lab {

// Every SNR in the engine is in dB and names its definition; sigma is the standard deviation of the white
// Gaussian noise added to each sample of the channel (written bits 0/1, the target's coefficients as given).
// - unit (the default): 10 log10(1 / sigma^2). For PR4 a nonzero noiseless sample has magnitude 1.
// - bipolar: the same channel written with symbols +-1, whose samples are twice as far apart, so it reads
//   10 log10(1 / (2 sigma)^2) = unit - 6.02 dB.
// - energy: 10 log10(sum hi^2 / sigma^2) = unit + 10 log10(sum hi^2): normalised to the target's energy, so
//   targets compare fairly on one axis.
enum class SnrDefinition { kUnit, kBipolar, kEnergy };
inline constexpr std::array<SnrDefinition, 3> kSnrDefinitions = {
    SnrDefinition::kUnit, SnrDefinition::kBipolar, SnrDefinition::kEnergy};

std::string_view SnrDefinitionName(SnrDefinition definition);  // "unit", "bipolar", "energy"
// What the definition measures, for a results file or an axis: "10 log10(1/sigma^2), bits 0/1".
std::string_view SnrDefinitionFormula(SnrDefinition definition);
// A name SnrDefinitionName gives; InputError naming the text otherwise.
SnrDefinition ParseSnrDefinition(std::string_view text);

// dB the definition adds to the unit SNR of the same sigma on this target.
double SnrOffsetDb(SnrDefinition definition, const Target& target);

// Conversions; InputError for an SNR that is NaN, infinite or so low that sigma overflows, or a sigma that
// is not positive and finite.
double SigmaFromSnr(double snr_db, SnrDefinition definition, const Target& target);
double SnrFromSigma(double sigma, SnrDefinition definition, const Target& target);

// The unit definition's conversions, which need no target.
double SigmaFromSnrDb(double snr_db);
double SnrDbFromSigma(double sigma);

// Checks an SNR list entry; throws InputError naming the value when it is NaN or infinite.
void CheckSnrDb(double snr_db);

// The physical channel's SNR, at the head: 10 log10(Et / N0), Et the energy of one transition's response
// (pi PW50 / 4 for the Lorentzian head), white noise of two-sided density N0 / 2 filtered to the band 1/(2T),
// so each sample has sigma = sqrt(N0 / 2) with T = 1. Every output names it kHeadSnrName with
// kHeadSnrFormula.
inline constexpr std::string_view kHeadSnrName = "head";
inline constexpr std::string_view kHeadSnrFormula = "10 log10(Et/N0), Et = pi PW50/4, sigma = sqrt(N0/2)";

// sigma of a head SNR (0 for +infinity: no noise) and back; InputError for a NaN or -infinity SNR, one so low
// that sigma overflows, an energy that is not positive and finite, or a sigma that is negative or not finite.
double SigmaFromHeadSnr(double head_snr_db, double transition_energy);
double HeadSnrFromSigma(double sigma, double transition_energy);

}  // namespace vorlund::lab

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labengine/model/target.h"
#include "labengine/physical/channel.h"

namespace vorlund::lab {

inline constexpr int kDefaultEqualizerTaps = 21;
inline constexpr int kMaxEqualizerTaps = 255;

// The equalizer shapes the samples towards a fixed target g on the +-1 symbols (PR4 is g = 1, 0, -1: the
// detector's noiseless sample is sum_j g_j x_{k-d-j}), or a generalized one (TargetChoice, model/target.h).
struct DesignParameters {
  PhysicalParameters channel;
  int equalizer_taps = kDefaultEqualizerTaps;  // L: z_k = sum_i f_i r_{k-i}, i = 0 .. L - 1
  TargetChoice target = ParseTargetChoice("pr4");
  std::optional<int> delay;  // d; searched over 0 .. L - 1 (the smallest MSE) when not given
};

// Throws InputError: the channel's checks, L outside 1 .. kMaxEqualizerTaps, a delay outside 0 .. L - 1,
// an empty fixed target or one with g0 = 0, a generalized length outside 3 .. 7.
void CheckDesignParameters(const DesignParameters& parameters);

// The MMSE equalizer and target from the channel's statistics for independent equiprobable symbols:
// R = E[r r^T] over the equalizer's span (signal, jitter, noise) and A = E[r x^T] at delay d. A fixed
// target g takes f = R^-1 A g; a generalized one W = I - A^T R^-1 A, g = W^-1 e0 / (e0^T W^-1 e0). Both
// have MSE = E[(z_k - sum_j g_j x_{k-d-j})^2] = g^T W g, split into what remains of the intersymbol
// interference (the channel with each transition at its mean pulse), the jitter's share and the noise's,
// sigma^2 |f|^2. The jitter's expectations use 48-point Gauss-Hermite quadrature.
struct Design {
  std::vector<double> target;     // g, g0 first
  std::vector<double> equalizer;  // f, f0 first
  int delay = 0;
  double mse = 0.0;
  double interference_mse = 0.0;
  double jitter_mse = 0.0;
  double noise_mse = 0.0;
  // 10 log10(sum g_j^2 / MSE): the target's noiseless sample power over everything else at the detector.
  double detector_snr_db = 0.0;
  // d^2 min of g for +-1 symbols (error sequences in {0, +-2}), and FoM = 10 log10(d^2 min / (4 MSE));
  // missing where the search cannot take g.
  std::optional<double> squared_distance;
  std::optional<double> fom_db;
  // 2 / tr R = 2 / (L E[r^2]), the usual bound on the LMS step (mu) on these samples: a step beyond it
  // makes the taps grow without limit, and on these channels steps close below it already may.
  double lms_step_bound = 0.0;
};

// Checks the parameters (above), then designs.
Design DesignEqualizer(const DesignParameters& parameters);

// d^2 min of a target on +-1 symbols through the engine's distance search (real targets too); nullopt
// where a coefficient lies past the search's range.
std::optional<double> SymbolSquaredDistance(std::span<const double> target);

}  // namespace vorlund::lab
